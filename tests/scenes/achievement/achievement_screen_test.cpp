// The achievement screen through the headless engine: rows, claims, the
// all-achievements flag and the way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "scenes/home/home_scene.h"
#include "tests/scenes/achievement/achievement_fixture.h"

namespace achievement_testing {
namespace {

// Builds the achievement list from a prepared save, then reads the result back from the scene
// tree, the store and the record of played sounds. Tests that need progress write it before
// openAchievements, since the rows are built from the save at that point. The helpers know a row
// only by its place: ids start at 1 at the top and each row sits 86 units lower, so a layout
// change must be followed here and in the fixture's rowButtonCentre. LeaveTest runs separately,
// once for each way back.
class AchievementScreenTest : public AchievementFixture {
 protected:
  // The label inside the list whose top-left corner is at (x, top) in list
  // coordinates, or nullptr.
  engine::Label* listLabelAt(float x, float top) {
    for (engine::Node* node : list()->getContainer()->getChildren()) {
      auto* label = dynamic_cast<engine::Label*>(node);
      if (!label) continue;
      const engine::Rect box = label->getBoundingBox();
      if (box.getMinX() == x && box.getMaxY() == top) return label;
    }
    return nullptr;
  }
  std::string rowName(int id) {
    // Row 1 has its name at 4484 - 86 = 4398 and row 50 at 4484 - 4300 = 184, measured from the
    // bottom of the list.
    engine::Label* label = listLabelAt(20, 4484.f - 86.f * static_cast<float>(id));
    return label ? label->getString() : "<none>";
  }
  // The row button's menu item, or nullptr for a row without one.
  engine::MenuItemSprite* rowButton(int id) {
    // The button's menu sits 6 units below the top of the row's name: 4392 for row 1.
    const float top = 4478.f - 86.f * static_cast<float>(id);
    for (engine::Node* node : list()->getContainer()->getChildren()) {
      auto* menu = dynamic_cast<engine::Menu*>(node);
      if (!menu || menu->getPosition() != engine::Vec2(300, top)) continue;
      return dynamic_cast<engine::MenuItemSprite*>(menu->getChildren().front());
    }
    return nullptr;
  }
  std::string caption(int id) {
    engine::MenuItemSprite* item = rowButton(id);
    // A row without a button and a button without a label give different answers, so the table
    // below can tell a locked row from a claimed one.
    if (!item) return "<no button>";
    for (engine::Node* child : item->getChildren()) {
      if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
    }
    return "";
  }
  std::vector<std::string> effects() {
    std::vector<std::string> played = effectsPlayed();
    // Drops the directory before "se/". A path without that part makes substr throw out_of_range,
    // which fails the test rather than passing unnoticed.
    for (auto& effect : played) effect = effect.substr(effect.find("se/"));
    return played;
  }
};

TEST_F(AchievementScreenTest, RowsShowLockedUnlockedClearedAndClaimedForms) {
  VM::setActionCount(8, 20);                               // 9 cleared and unlocked; 23 unlocked
  store().setBoolForKey("escaped_play_spot_4_key", true);  // 46 cleared, still locked
  store().setStringForKey("tap_count_key", "5000");        // 1 and 2 cleared
  store().setBoolForKey("is_get_achievement_key_2", true);
  openAchievements();

  struct Case {
    int id;
    std::string name, background, button, caption;
    bool hasMark;
  };
  // Being cleared or being unlocked is enough for this background: row 3 is only unlocked, row 46
  // only cleared. Row 16 is neither and gets the plain one.
  const std::string cleared = "achievement/list_achievement_cleared.png";
  const Case cases[] = {
      {1, L("ACHIEVEMENT_NAME_1"), cleared, "achievement/button_reward_cleared.png", "Lv.50", true},
      {2, L("ACHIEVEMENT_NAME_2"), cleared, "achievement/button_reward_got_reward.png", "", true},
      {3, L("ACHIEVEMENT_NAME_3"), cleared, "achievement/button_reward.png",
       L("BUTTON_NOT_CLEARED"), true},
      {9, L("ACHIEVEMENT_NAME_9"), cleared, "achievement/button_reward_cleared.png", "Lv.100",
       true},
      {23, L("ACHIEVEMENT_NAME_23"), cleared, "achievement/button_reward.png",
       L("BUTTON_NOT_CLEARED"), true},
      {46, L("CANT_DO_ACHIVEMENT"), cleared, "", "<no button>", false},
      {16, L("CANT_DO_ACHIVEMENT"), "achievement/list_achievement.png", "", "<no button>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(rowName(c.id), c.name);
    EXPECT_EQ(picturePath(achievementState.listBackground[c.id - 1].get()), c.background);
    engine::MenuItemSprite* item = rowButton(c.id);
    // A missing button becomes an empty path, which is what the locked rows 46 and 16 expect.
    EXPECT_EQ(item ? picturePath(item->getNormalImage()) : "", c.button);
    EXPECT_EQ(caption(c.id), c.caption);
    // The mark exists wherever there is a button, but starts hidden, even on row 2, whose reward
    // was already claimed. The state arrays count from 0, hence id - 1.
    engine::Sprite* mark = achievementState.clearedAchievementButton[c.id - 1].get();
    EXPECT_EQ(mark != nullptr, c.hasMark);
    if (mark) {
      EXPECT_FALSE(mark->isVisible());
    }
  }
  // Four cleared in all, whatever their lock.
  EXPECT_TRUE(driver().hasText("4/50"));
  EXPECT_TRUE(driver().hasText(L("ACHIEVEMENT")));
}

TEST_F(AchievementScreenTest, ClaimRaisesTheLevelOnceWithItsMessageAndMark) {
  store().setStringForKey("tap_count_key", "3000");
  VM::setLevel(7);
  openAchievements();
  // Forgets the sounds made while opening, so that effects() holds just what the tap played.
  clearAudio();

  tapRow(1);
  EXPECT_EQ(effects(), std::vector<std::string>{"se/itemclick.mp3"});
  EXPECT_EQ(VM::getLevel(), 57u);
  EXPECT_EQ(store().getStringForKey("hero_level_key"), "57");
  EXPECT_TRUE(store().getBoolForKey("is_get_achievement_key_1"));
  EXPECT_TRUE(achievementState.clearedAchievementButton[0]->isVisible());

  const std::string message = L("BUTTON_DO_ACHIVEMENT_LEVELUP") + "50";
  // The message has no pointer in the test, so it is looked up by its text among the list's
  // children. A failed search passes null through the cast to the assertion below.
  auto* rising = dynamic_cast<engine::Label*>([&]() -> engine::Node* {
    for (engine::Node* node : list()->getContainer()->getChildren()) {
      auto* label = dynamic_cast<engine::Label*>(node);
      if (label && label->getString() == message) return label;
    }
    return nullptr;
  }());
  ASSERT_NE(rising, nullptr);
  EXPECT_EQ(rising->getPosition().x, 252);
  // Row 1 has 49 rows beneath it: 86 * 49 + 160 = 4374, 3 units above the button centre that
  // tapRow hits (4392 - 21 = 4371).
  const float startY = 86.f * 49 + 160;
  EXPECT_GT(rising->getPosition().y, startY);
  // tapRow has already run a frame, so the label is slightly ahead of this wait; the tolerances
  // below absorb that.
  wait(0.15);
  EXPECT_NEAR(rising->getPosition().y, startY + 10, 1.5);
  EXPECT_NEAR(rising->getOpacity(), 128, 15);
  wait(0.2);
  EXPECT_FALSE(driver().hasText(message));
  // The count counts cleared, not claimed, achievements.
  EXPECT_TRUE(driver().hasText("1/50"));

  clearAudio();
  // A row claimed on this same screen still answers, with the failure sound. One claimed before
  // opening stays silent, as UnclearedAndClaimedRowsAreInert checks.
  tapRow(1);
  EXPECT_EQ(effects(), std::vector<std::string>{"se/itemclick_failed.mp3"});
  EXPECT_EQ(VM::getLevel(), 57u);
  EXPECT_EQ(store().getStringForKey("hero_level_key"), "57");
}

TEST_F(AchievementScreenTest, ClaimStopsAtTheHighestLevel) {
  ownEveryAction();
  VM::setActionRank(14, 4);
  // Only 4999 levels remain below 999999, so the limit is exercised only while row 43 pays more
  // than that.
  VM::setLevel(995000);
  openAchievements();
  tapRow(43);
  EXPECT_EQ(VM::getLevel(), 999999u);
  EXPECT_EQ(store().getStringForKey("hero_level_key"), "999999");
  EXPECT_TRUE(store().getBoolForKey("is_get_achievement_key_43"));
}

TEST_F(AchievementScreenTest, UnclearedAndClaimedRowsAreInert) {
  store().setStringForKey("tap_count_key", "3000");
  store().setBoolForKey("is_get_achievement_key_1", true);
  openAchievements();
  clearAudio();
  tapRow(1);  // claimed when the screen was built
  tapRow(2);  // not cleared
  EXPECT_TRUE(effects().empty());
  EXPECT_EQ(VM::getLevel(), 1u);
}

TEST_F(AchievementScreenTest, AllAchievementsFlagNeedsAllFiftyClearedAndUnlocked) {
  clearEverything();
  VM::setActionCount(14, 0);  // 15, 29, 43, 49 and 50 locked; 15 and 29 uncleared
  openAchievements();
  EXPECT_FALSE(store().getBoolForKey("is_get_all_achievement_key"));

  VM::setActionCount(14, 39);  // unlocks all; only 29 (40 copies) stays uncleared
  openAchievements();
  EXPECT_FALSE(store().getBoolForKey("is_get_all_achievement_key"));
  EXPECT_TRUE(driver().hasText("49/50"));

  // The 40th copy clears row 29, the last one open. The flag is checked after opening a new screen
  // on the changed save.
  VM::setActionCount(14, 40);
  openAchievements();
  EXPECT_TRUE(store().getBoolForKey("is_get_all_achievement_key"));

  // Never set back, even when a later opening counts fewer.
  VM::setLevel(1);
  openAchievements();
  EXPECT_TRUE(store().getBoolForKey("is_get_all_achievement_key"));
}

TEST_F(AchievementScreenTest, OpensAtTheTopAndTheBackButtonStaysWhileTheListScrolls) {
  openAchievements();
  // Offset 0 is the bottom of the list. The top is the 4466 units of content less the 568 of the
  // view, -3898.
  EXPECT_EQ(list()->getContentOffset(), engine::Vec2(0, -(4466 - 568)));
  EXPECT_TRUE(driver().hasText(L("ACHIEVEMENT")));
  const auto backCaption = [&] {
    for (const auto& info : driver().visibleLabels()) {
      if (info.text == L("BUTTON_BACK")) return info.position;
    }
    // A missing caption gives a point off the screen, which cannot equal the expected position.
    return engine::Vec2(-1, -1);
  };
  EXPECT_EQ(backCaption(), engine::Vec2(320 - 43, 13));

  driver().drag(160, 200, 160, 500, 0.3);
  wait(1.0);
  // The finger travels 300 units; asking for over 200 avoids depending on the exact resting place.
  EXPECT_GT(list()->getContentOffset().y, -(4466 - 568) + 200);
  EXPECT_EQ(backCaption(), engine::Vec2(320 - 43, 13));

  // Scrolled to the end: the last row is on screen, above the back button.
  for (int drag = 0; drag < 20; ++drag) driver().drag(160, 100, 160, 540, 0.1);
  // Twenty drags of 440 make 8800 units, well beyond the 3898 there are to scroll. The wait lets
  // the list settle before the exact comparison.
  wait(2.0);
  EXPECT_EQ(list()->getContentOffset(), engine::Vec2(0, 0));
  EXPECT_EQ(rowName(50), L("CANT_DO_ACHIVEMENT"));
}

// The parameter picks the way out: true for the back key, false for the button on screen.
class LeaveTest : public AchievementFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(LeaveTest, BackKeyAndBackButtonReturnToANewHomeScreen) {
  openAchievements();
  clearAudio();
  if (GetParam()) {
    driver().pressBack();
  } else {
    driver().tap(320 - 43, 30);
  }
  driver().stepFrames(1);
  EXPECT_EQ(effectsPlayed().size(), 1u);
  EXPECT_NE(effectsPlayed().front().find("se/cancel.mp3"), std::string::npos);
  // Nothing reaches the screen any more while it fades out.
  driver().pressBack();
  // Both ways are tried again whichever one started the exit, so neither may disturb the change of
  // screens.
  driver().tap(320 - 43, 30);
  wait(0.5);
  EXPECT_TRUE(showing<HomeScene>());
  // A single scene on the stack means the home screen replaced this one instead of being pushed
  // over it.
  EXPECT_EQ(engine::Director::getInstance().sceneStackSize(), 1u);
}

// The generator replaces the numeric suffixes; gtest needs these names to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Ways, LeaveTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BackKey" : "BackButton"; });

}  // namespace
}  // namespace achievement_testing
