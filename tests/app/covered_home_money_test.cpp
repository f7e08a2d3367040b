// Money of the home screen while a pushed screen (a date, a chapter) covers
// it: the covered seconds are paid when it is uncovered, and a trip to the
// background inside them is paid once, as time away.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/director.h"
#include "engine/label.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/play/play_scene.h"
#include "scenes/story/story_scene.h"
#include "tests/app/launch_fixture.h"
#include "tests/support/action_rows.h"

namespace {

constexpr unsigned long long kRate = 1000;  // yen a second
constexpr unsigned long long kStep = 100;   // what one tick pays at that income

double frameClock() { return engine::Director::getInstance().getTotalTime(); }

class CoveredHomeMoneyTest : public app_testing::LaunchFixture,
                             public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
    ValueManager::setValueULongLong("action_count_key_1", kRate);
    ValueManager::setValueULongLong("current_money_key", 10000);
    ValueManager::setValueULongLong("total_money_key", 50000);
  }

  bool awayInside() const { return GetParam(); }
  // 100 s in the background while covered, when the case asks for it; paid
  // as time away, at the income of what is owned.
  void maybeGoAway() {
    if (!awayInside()) return;
    awayPaid_ = 100 * ValueManager::getMoneyRate();
    driver().enterBackground();
    driver().moveWallClock(100);
    driver().enterForeground();
  }
  // The money a home screen shows at the first frame after it is uncovered,
  // against what it showed at `since` plus the income of the frames between
  // and of the time away. One tick either side at the edges.
  void expectCoveredTimePaid(HomeScene* home, unsigned long long shown, double since) {
    const auto earned =
        static_cast<unsigned long long>(std::llround(kRate * (frameClock() - since)));
    EXPECT_GE(home->getCurrentMoney(), shown + earned + awayPaid_ - kStep);
    EXPECT_LE(home->getCurrentMoney(), shown + earned + awayPaid_ + kStep);
    // Paid and saved in one go, before the timers run again.
    EXPECT_EQ(stored("current_money_key"), home->getCurrentMoney());
    EXPECT_EQ(stored("total_money_key"), home->getTotalMoney());
    const std::string label = home->getCurrentMoneyLabel()->getString();
    EXPECT_NE(label.find(ValueManager::formatNumber(home->getCurrentMoney())), std::string::npos)
        << label;
  }

  unsigned long long awayPaid_ = 0;
};

TEST_P(CoveredHomeMoneyTest, AFirstPurchaseChapterReadForTwentySecondsIsPaid) {
  HomeScene* home = launchToHome();
  ASSERT_NE(home, nullptr);
  wait(1.0);
  driver().tap(43, 30);  // actions tab
  const engine::Vec2 row = testing_support::actionRowCentre(2);
  driver().tap(row.x, row.y);
  driver().tap(256, 111);  // buy the first copy: its chapter is pushed
  ASSERT_EQ(ValueManager::getActionCount(2), 1u);
  const unsigned long long shown = home->getCurrentMoney();
  const double since = frameClock();

  wait(10);
  ASSERT_TRUE(showing<StoryScene>());
  maybeGoAway();
  wait(10);
  ASSERT_TRUE(showing<StoryScene>());
  for (int frame = 0; frame < 60 * 60 && showing<StoryScene>(); ++frame) {
    if (frame % 30 == 0) driver().tap(160, 40);
    driver().stepFrames(1);
  }
  ASSERT_TRUE(showing<HomeScene>());
  ASSERT_GT(frameClock() - since, 20.0);
  expectCoveredTimePaid(home, shown, since);
}

TEST_P(CoveredHomeMoneyTest, AWholeDateIsPaid) {
  HomeScene* home = launchToHome();
  ASSERT_NE(home, nullptr);
  wait(1.0);
  driver().tap(121, 30);  // dates tab
  wait(0.5);
  driver().tap(160, 175);  // spot 1, never engaged
  wait(0.5);
  driver().tap(200, 111);  // date
  const unsigned long long shown = home->getCurrentMoney();
  const double since = frameClock();
  wait(3.0);
  ASSERT_TRUE(showing<PlayScene>());

  maybeGoAway();
  for (int frame = 0; frame < 60 * 60 && showing<PlayScene>(); ++frame) driver().stepFrames(1);
  ASSERT_TRUE(showing<HomeScene>());
  ASSERT_GT(frameClock() - since, 10.0);
  expectCoveredTimePaid(home, shown, since);
}

INSTANTIATE_TEST_SUITE_P(AwayInside, CoveredHomeMoneyTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "WithATripAway" : "WithoutATripAway");
});

}  // namespace
