// A first purchase's chapter cut short by a kill: the next launch shows it,
// once, over the home screen, and never a chapter the player has not earned.
// A kill here is the engine torn down with no hook run, then a new launch on
// the same save, as after a phone's kill.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/director.h"
#include "engine/label.h"
#include "game/value_manager.h"
#include "scenes/history/history_scene.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/story/story_chapters.h"
#include "scenes/story/story_scene.h"
#include "tests/app/launch_fixture.h"
#include "tests/support/action_rows.h"
#include "text/localized_string.h"

namespace {

constexpr int kChapter = 2;  // its row shows when the menu opens
constexpr char kMark[] = "pending_first_show_story_key";

std::string L(const std::string& key) { return LocalizedString(key.c_str(), ""); }

class UnfinishedChapterTest : public app_testing::LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    ValueManager::setValueULongLong("action_count_key_1", 5);
    ValueManager::setValueULongLong("current_money_key", 100000);
    ValueManager::setValueULongLong("total_money_key", 100000);
  }

  void buyFirstCopy() {
    ASSERT_NE(launchToHome(), nullptr);
    wait(0.5);
    driver().tap(43, 30);  // actions tab
    const engine::Vec2 row = testing_support::actionRowCentre(kChapter);
    driver().tap(row.x, row.y);
    driver().tap(256, 111);  // buy
    ASSERT_EQ(ValueManager::getActionCount(kChapter), 1u);
  }

  void kill() {
    engine::Director::reset();
    homeState = HomeState{};
    chekedRequest = 0;
  }

  // Launches again on the same save and lets a pushed chapter fade in.
  void relaunch() {
    driver().launch(app_);
    for (int i = 0; i < 10 && !engine::Director::getInstance().getRunningScene(); ++i) {
      driver().stepFrames(1);
    }
    wait(1.2);
  }

  std::string page() {
    auto* label = dynamic_cast<engine::Label*>(driver().findNode("StoryMainLabel"));
    return label ? label->getString() : "<none>";
  }
  static std::size_t scenes() { return engine::Director::getInstance().sceneStackSize(); }

  void readPages(int taps) {
    for (int tap = 0; tap < taps; ++tap) {
      driver().tap(160, 40);
      wait(0.1);
    }
  }
  // Taps through whatever chapter shows until it has popped (bounded).
  void readToTheEnd() {
    for (int tap = 0; tap < 80 && showing<StoryScene>(); ++tap) {
      driver().tap(160, 40);
      wait(tap > 40 ? 0.5 : 0.1);
    }
  }

  // The chapter's first page over a home screen, as a first showing.
  void expectChapterShownAgain() {
    ASSERT_TRUE(showing<StoryScene>());
    EXPECT_EQ(page(), L("story_" + std::to_string(kChapter) + "_1"));
    EXPECT_EQ(scenes(), 2u);
    EXPECT_EQ(store().getIntegerForKey("for_story_action_id_key"), kChapter);
    EXPECT_TRUE(store().getBoolForKey("is_first_show_story_key"));
  }
  void expectHomeOnly() {
    EXPECT_TRUE(showing<HomeScene>());
    EXPECT_EQ(scenes(), 1u);
    EXPECT_FALSE(driver().hasText(L("story_" + std::to_string(kChapter) + "_1")));
  }
};

constexpr int kToTheEnd = 1000;

struct KillCase {
  const char* name;
  int pagesRead;    // taps after the chapter faded in; -1: killed during the fade in
  bool awayAtKill;  // killed in the background, as phones mostly are
  bool shownAgain;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KillMomentTest : public UnfinishedChapterTest,
                       public ::testing::WithParamInterface<KillCase> {};

TEST_P(KillMomentTest, AChapterCutShortIsShownAtTheNextLaunchOnce) {
  const KillCase c = GetParam();
  buyFirstCopy();
  if (c.pagesRead < 0) {
    wait(0.3);
  } else if (c.pagesRead == kToTheEnd) {
    wait(1.2);
    readToTheEnd();
    ASSERT_TRUE(showing<HomeScene>());
    wait(1.5);
  } else {
    wait(1.2);
    ASSERT_TRUE(showing<StoryScene>());
    readPages(c.pagesRead);
  }
  if (c.awayAtKill) driver().enterBackground();
  kill();
  relaunch();

  if (!c.shownAgain) {
    expectHomeOnly();
    return;
  }
  expectChapterShownAgain();
  readToTheEnd();
  ASSERT_TRUE(showing<HomeScene>());
  EXPECT_EQ(scenes(), 1u);
  wait(1.5);

  kill();
  relaunch();
  expectHomeOnly();
}

const int kLastPage = story::pageCount(kChapter);

INSTANTIATE_TEST_SUITE_P(Moments, KillMomentTest,
                         ::testing::Values(KillCase{"DuringTheFadeIn", -1, false, true},
                                           KillCase{"OnTheFirstPage", 0, false, true},
                                           KillCase{"MidChapter", 3, false, true},
                                           KillCase{"InTheBackgroundMidChapter", 3, true, true},
                                           KillCase{"OnTheLastPage", kLastPage - 1, false, true},
                                           KillCase{"DuringTheAnnouncement", kLastPage, false,
                                                    false},
                                           KillCase{"AfterTheChapter", kToTheEnd, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a save may hold besides a mark the game wrote: old saves (no mark,
// the keys of a chapter seen to its end), a chapter whose action is not
// owned, ids outside the action chapters.
struct MarkCase {
  const char* name;
  bool written;
  int mark;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class StoredMarkTest : public UnfinishedChapterTest,
                       public ::testing::WithParamInterface<MarkCase> {};

TEST_P(StoredMarkTest, ShowsNoChapterThePlayerHasNotEarned) {
  const MarkCase c = GetParam();
  // A save from before the mark, or any save: its last chapter was seen.
  store().setIntegerForKey("for_story_action_id_key", 1);
  store().setBoolForKey("is_first_show_story_key", true);
  if (c.written) store().setIntegerForKey(kMark, c.mark);
  ASSERT_NE(launchToHome(), nullptr);
  wait(1.2);
  expectHomeOnly();
  EXPECT_EQ(store().getIntegerForKey(kMark, 0), 0);  // dropped, not left for later
}

INSTANTIATE_TEST_SUITE_P(Saves, StoredMarkTest,
                         ::testing::Values(MarkCase{"NoMark", false, 0}, MarkCase{"None", true, 0},
                                           MarkCase{"ActionNotOwned", true, 5},
                                           MarkCase{"LastChapter", true, 15},
                                           MarkCase{"Negative", true, -1},
                                           MarkCase{"PastTheChapters", true, 99},
                                           MarkCase{"Huge", true, 2147483647}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnfinishedChapterTest, AReplayCutShortIsNotShownAtTheNextLaunch) {
  ValueManager::setValueULongLong("action_count_key_2", 1);
  ASSERT_NE(launchToHome(), nullptr);
  driver().tap(320 - 43, 35);  // history tab
  wait(0.6);
  ASSERT_TRUE(showing<HistoryScene>());
  driver().tap(160, 282 - 86 * kChapter);  // the chapter's button
  wait(1.2);
  ASSERT_TRUE(showing<StoryScene>());
  readPages(3);
  kill();
  relaunch();
  expectHomeOnly();
}

// The tutorial's own purchase: a kill in its chapter ends the tutorial (it is
// not saved), and the next launch shows the chapter with no tutorial over it.
TEST_F(UnfinishedChapterTest, AChapterBoughtInTheTutorialIsShownWithoutTheTutorial) {
  ValueManager::setValueULongLong("action_count_key_1", 0);
  store().setBoolForKey("is_not_first_now_key", false);
  driver().launch(app_);
  wait(0.5);
  // The opening's last chapter leaves for the first home screen.
  engine::Director::getInstance().replaceScene(HomeScene::createScene());
  wait(0.5);
  ASSERT_TRUE(showing<HomeScene>());
  ASSERT_EQ(homeState.tutorialId, 2);
  driver().tap(43, 30);  // actions tab
  const engine::Vec2 row = testing_support::actionRowCentre(1);
  driver().tap(row.x, row.y);
  driver().tap(256, 111);  // buy
  ASSERT_EQ(ValueManager::getActionCount(1), 1u);
  wait(1.2);
  ASSERT_TRUE(showing<StoryScene>());
  readPages(2);

  kill();
  relaunch();
  ASSERT_TRUE(showing<StoryScene>());
  EXPECT_EQ(page(), L("story_1_1"));
  readToTheEnd();
  ASSERT_TRUE(showing<HomeScene>());
  EXPECT_EQ(homeState.tutorialId, 0);
  EXPECT_EQ(homeState.tutorialBubble, nullptr);
  EXPECT_FALSE(driver().hasText(L("tutorial_1")));
}

// What a kill leaves in the save right after the first copy of a job whose
// chapter ends in the review prompt: the chapter, then the prompt, as the
// purchase would have shown them; and the chapter's seconds are paid to home.
TEST_F(UnfinishedChapterTest, TheNextLaunchEndsTheChapterAsThePurchaseWould) {
  constexpr int kReviewChapter = 8;
  ValueManager::setValueULongLong("action_count_key_1", 1000);  // ¥1,000 a second
  ValueManager::setValueULongLong("action_count_key_8", 1);
  store().setIntegerForKey("for_story_action_id_key", kReviewChapter);
  store().setBoolForKey("is_first_show_story_key", true);
  store().setIntegerForKey(kMark, kReviewChapter);

  relaunch();
  const unsigned long long before = stored("total_money_key");
  ASSERT_TRUE(showing<StoryScene>());
  EXPECT_EQ(page(), L("story_8_1"));
  EXPECT_EQ(homeState.spriteDetailReview, nullptr);
  wait(20);
  readToTheEnd();
  ASSERT_TRUE(showing<HomeScene>());
  // The whole launch but the frames before the first screen, at the income of
  // what is owned: home pays the chapter's seconds once it runs (within a tick).
  const double played = engine::Director::getInstance().getTotalTime();
  const auto owed = static_cast<unsigned long long>(played * ValueManager::getMoneyRate());
  const unsigned long long paid = HomeScene::liveScreen()->getTotalMoney() - before;
  EXPECT_LE(paid, owed) << played << " s";
  EXPECT_GE(paid, owed - ValueManager::getMoneyRate() / 10) << played << " s";
  EXPECT_EQ(store().getIntegerForKey(kMark, -1), 0);

  wait(1.5);
  EXPECT_NE(homeState.spriteDetailReview, nullptr);
}

}  // namespace
