// The history screen through the headless engine: totals, chapter buttons and
// replays, the sound switch and the way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenes/achievement/achievement_scene.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/story/story_scene.h"
#include "tests/scenes/history/history_fixture.h"

namespace history_testing {
namespace {

// Both helpers read what is on the screen: labelAt searches the labels the driver reports as
// visible, and chapterTitle looks inside a chapter's menu item.
class HistoryScreenTest : public HistoryFixture {
 protected:
  // Text and both coordinates must match exactly, with no tolerance, so a label with the right
  // text in the wrong place counts as missing.
  bool labelAt(const std::string& text, float x, float y) {
    for (const auto& info : driver().visibleLabels()) {
      if (info.text == text && info.position == engine::Vec2(x, y)) return true;
    }
    return false;
  }
  std::string chapterTitle(int id) {
    for (engine::Node* child : itemOf(chapterButton(id))->getChildren()) {
      if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
    }
    return "<none>";
  }
};

TEST_F(HistoryScreenTest, TotalsOfAKnownSave) {
  VM::setValueULongLong("total_money_key", 1234567);
  VM::setValueULongLong("current_money_key", 5000);
  VM::setValueULongLong("tap_count_key", 3456);  // clears achievement 1
  VM::setValueULongLong("lost_money_key", 987);
  for (int id = 1; id <= 7; ++id) VM::setActionCount(id, 1);  // 7 of 14 owned
  // 3 / 42 is 7.14 percent, and the row is expected to show the whole number, 7%.
  VM::setActionRank(1, 4);                                    // 3 of 42 rank-ups
  openHistory();

  // top is a height inside the list's content. Adding kTopOffset, the list's offset on opening,
  // gives the height at which the label is seen.
  struct Row {
    float top;
    const char* caption;
    std::string value;
  };
  const Row rows[] = {
      {1686, "TOTAL_MONEY", yen(1234567)},  {1672, "CLEAN_COUNT", "3,456" + L("COUNT")},
      {1658, "LOST_TOTAL_MONEY", yen(987)}, {1644, "ACTION_GET_PER", "50%"},
      {1630, "RANKUP_COMPLETED_PER", "7%"}, {1616, "ARCHIVE_COMPLETED_PER", "4%"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    EXPECT_TRUE(labelAt(L(row.caption), 10, row.top + kTopOffset));
    EXPECT_TRUE(labelAt(row.value, 310, row.top + kTopOffset));
  }
  EXPECT_TRUE(labelAt(L("HISTORY"), 10, 1728 + kTopOffset));
  EXPECT_TRUE(labelAt(L("STORY"), 10, 1528 + kTopOffset));
  EXPECT_EQ(history()->getTotalMoneyLabel()->getString(), yen(1234567));
  // Current money is in the save as 5000, yet this screen has no label for it, so callers of the
  // getter must allow for null.
  EXPECT_EQ(history()->getCurrentMoneyLabel(), nullptr);
  EXPECT_EQ(list()->getContentOffset(), engine::Vec2(0, kTopOffset));
}

TEST_F(HistoryScreenTest, ChapterButtonsFollowOwnershipAndTheAllAchievementsFlag) {
  // Only action 5 is left unowned. Chapter 0 has no action in this loop and is open anyway, while
  // 15 stays locked because it depends on the achievements flag.
  for (int id = 1; id <= 14; ++id) VM::setActionCount(id, id == 5 ? 0 : 1);
  openHistory();

  struct Case {
    int id;
    std::string picture, title;
    bool enabled;
  };
  const Case cases[] = {
      {0, "history/button_story_0_act.png", L("story_title_0"), true},
      {4, "history/button_story_4_act.png", L("story_title_4"), true},
      {5, "history/button_story_5.png", L("PLAY_SPOT_DESCRIPTION_LOCKED_6"), false},
      {14, "history/button_story_14_act.png", L("story_title_14"), true},
      {15, "history/button_story_15.png", L("story_title_15_locked"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    engine::MenuItemSprite* item = itemOf(chapterButton(c.id));
    EXPECT_EQ(picturePath(item->getNormalImage()), c.picture);
    // The grey tint of the pressed picture is expected on locked chapters as well as open ones.
    EXPECT_EQ(item->getSelectedImage()->getColor(), (engine::Color3B{180, 180, 180}));
    EXPECT_EQ(chapterTitle(c.id), c.title);
    EXPECT_EQ(item->isEnabled(), c.enabled);
  }

  clearAudio();
  tapChapter(5);
  tapChapter(15);
  // Longer than the 1.1 s after which the replay test finds its story on screen, so a push wrongly
  // started by a locked button would show by now.
  wait(1.2);
  EXPECT_TRUE(effects().empty());
  EXPECT_TRUE(showing<HistoryScene>());

  // Every achievement cleared: the achievement screen sets the flag and the
  // next history screen opens 15.
  testing_support::clearEveryAchievement();
  runScene(AchievementScene::createScene());
  ASSERT_TRUE(store().getBoolForKey("is_get_all_achievement_key"));
  openHistory();
  engine::MenuItemSprite* extra = itemOf(chapterButton(15));
  EXPECT_EQ(picturePath(extra->getNormalImage()), "history/button_story_15_act.png");
  EXPECT_EQ(chapterTitle(15), L("story_title_15"));
  EXPECT_TRUE(extra->isEnabled());
}

TEST_F(HistoryScreenTest, AReplayIsPushedAndPopsBackToTheSameScreen) {
  VM::setActionCount(3, 1);
  // Kept to compare after the replay: the same pointer means the screen waited under the story and
  // was not built again.
  HistoryScene* screen = openHistory();
  clearAudio();
  tapChapter(3);
  EXPECT_EQ(effects(), std::vector<std::string>{"se/click.mp3"});
  EXPECT_EQ(store().getIntegerForKey("for_story_action_id_key"), 3);
  // The default of true makes a missing key fail, so the check passes only if the tap really
  // stored false.
  EXPECT_FALSE(store().getBoolForKey("is_first_show_story_key", true));
  wait(1.1);
  ASSERT_TRUE(showing<StoryScene>());
  // Two scenes on the stack: the story lies over the history screen and does not replace it.
  EXPECT_EQ(engine::Director::getInstance().sceneStackSize(), 2u);

  // At most 60 taps, about 30 seconds of game time, so a story that never ends fails the assertion
  // below and does not hang the run.
  for (int tap = 0; tap < 60 && showing<StoryScene>(); ++tap) {
    driver().tap(160, 40);
    wait(0.5);
  }
  wait(1.0);
  ASSERT_TRUE(showing<HistoryScene>());
  EXPECT_EQ(engine::Director::getInstance().getRunningScene()->getChildren().front(), screen);
  EXPECT_EQ(engine::Director::getInstance().sceneStackSize(), 1u);
  // A replay unlocks nothing and is not a first showing.
  EXPECT_FALSE(store().getBoolForKey("is_first_show_story_key", true));
}

TEST_F(HistoryScreenTest, SoundButtonPausesAndResumesTheMusicAndSilencesTheNextHome) {
  engine::SimpleAudio::getInstance().playBackgroundMusic("bgm/bgm_default.mp3", true);
  openHistory();
  // The "on" picture is a menu of its own in the list, found by its picture path. It is visible
  // while music is on and hidden while it is off.
  engine::Menu* cover = nullptr;
  for (engine::Node* node : list()->getContainer()->getChildren()) {
    auto* menu = dynamic_cast<engine::Menu*>(node);
    // The null test comes first because the container also holds nodes that are not menus.
    if (menu && picturePath(itemOf(menu)->getNormalImage()) == "history/button_sound_on.png") {
      cover = menu;
    }
  }
  ASSERT_NE(cover, nullptr);
  EXPECT_TRUE(cover->isVisible());
  clearAudio();

  tapSound();
  EXPECT_EQ(musicCalls(), std::vector<std::string>{"pauseMusic"});
  // Switching off is silent; switching back on, below, plays the click.
  EXPECT_TRUE(effects().empty());
  EXPECT_FALSE(store().getBoolForKey("key_setting_is_play_music", true));
  EXPECT_FALSE(cover->isVisible());

  clearAudio();
  tapSound();  // now on the off picture
  EXPECT_EQ(musicCalls(), std::vector<std::string>{"resumeMusic"});
  EXPECT_EQ(effects(), std::vector<std::string>{"se/click.mp3"});
  EXPECT_TRUE(store().getBoolForKey("key_setting_is_play_music"));
  EXPECT_TRUE(cover->isVisible());

  // A third tap leaves the music off, the state the next home screen must pick up.
  tapSound();
  clearAudio();
  tapBack();
  wait(0.5);
  ASSERT_TRUE(showing<HomeScene>());
  EXPECT_FALSE(homeState.isPlayMusic);
  driver().tap(320 - 121, 35);  // the achievement tab
  driver().stepFrames(1);
  EXPECT_TRUE(effects().empty());
  wait(0.5);
  // The tab was silent but still worked, so the setting mutes the click without blocking the
  // press.
  EXPECT_TRUE(showing<AchievementScene>());
}

// The parameter is true for the back key and false for the on-screen button.
class LeaveTest : public HistoryFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(LeaveTest, BackKeyAndBackButtonReturnToANewHomeScreen) {
  openHistory();
  clearAudio();
  if (GetParam()) {
    driver().pressBack();
    driver().stepFrames(1);
  } else {
    tapBack();
  }
  EXPECT_EQ(effects(), std::vector<std::string>{"se/cancel.mp3"});
  // Both ways out are tried again while the screen is already leaving. The sound list must still
  // hold one cancel, so the repeats had no effect.
  driver().pressBack();
  tapBack();
  wait(0.5);
  EXPECT_TRUE(showing<HomeScene>());
  EXPECT_EQ(effects(), std::vector<std::string>{"se/cancel.mp3"});
  EXPECT_EQ(engine::Director::getInstance().sceneStackSize(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BackKey" : "BackButton"; });

}  // namespace
}  // namespace history_testing
