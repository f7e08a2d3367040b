// Money of the time away when the home screen is covered by a pushed screen
// (a date, a chapter) at the moment the game goes to the background.
#include <gtest/gtest.h>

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

class CoveredHomeMoneyTest : public app_testing::LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
    ValueManager::setValueULongLong("action_count_key_1", 7);
  }
};

TEST_F(CoveredHomeMoneyTest, TimeAwayDuringADateIsKeptWhenTheDateEnds) {
  HomeScene* home = launchToHome();
  ASSERT_NE(home, nullptr);
  wait(1.0);
  driver().tap(121, 30);  // dates tab
  wait(0.5);
  driver().tap(160, 175);  // spot 1, never engaged
  wait(0.5);
  driver().tap(200, 111);  // date
  wait(3.0);
  ASSERT_TRUE(showing<PlayScene>());
  const unsigned long long atDate = home->getCurrentMoney();

  driver().enterBackground();
  EXPECT_EQ(ValueManager::getValueULongLong("current_money_key"), atDate);
  driver().moveWallClock(100);
  driver().enterForeground();
  wait(12.0);
  ASSERT_TRUE(showing<HomeScene>());
  // 100 s away at 7 per second, and a little income since the date ended.
  EXPECT_GE(home->getCurrentMoney(), atDate + 700);
  EXPECT_LT(home->getCurrentMoney(), atDate + 700 + 7 * 4);
  wait(1.0);
  EXPECT_GE(ValueManager::getValueULongLong("current_money_key"), atDate + 700);
}

TEST_F(CoveredHomeMoneyTest, TimeAwayDuringTheChapterOfAFirstPurchaseIsKept) {
  ValueManager::setValueULongLong("action_count_key_1", 0);
  ValueManager::setValueULongLong("current_money_key", 1000);
  ValueManager::setValueULongLong("total_money_key", 5000);
  HomeScene* home = launchToHome();
  ASSERT_NE(home, nullptr);
  driver().tap(43, 30);  // actions tab
  const engine::Vec2 row = testing_support::actionRowCentre(1);
  driver().tap(row.x, row.y);
  driver().tap(256, 111);  // buy: 15, and its chapter is pushed
  wait(1.5);
  ASSERT_TRUE(showing<StoryScene>());
  ASSERT_EQ(ValueManager::getActionCount(1), 1u);

  driver().enterBackground();
  driver().moveWallClock(100);  // at 1 per second
  driver().enterForeground();
  for (int tap = 0; tap < 80 && showing<StoryScene>(); ++tap) {
    driver().tap(160, 40);
    wait(0.5);
  }
  wait(1.5);
  ASSERT_TRUE(showing<HomeScene>());
  EXPECT_GE(home->getCurrentMoney(), 1000u - 15 + 100);
  EXPECT_GE(home->getTotalMoney(), 5000u + 100);
  EXPECT_LT(home->getCurrentMoney(), 1000u - 15 + 100 + 60);
  wait(1.0);
  EXPECT_EQ(stored("current_money_key"), home->getCurrentMoney());
  EXPECT_EQ(stored("total_money_key"), home->getTotalMoney());
  const std::string shown = home->getCurrentMoneyLabel()->getString();
  EXPECT_NE(shown.find(ValueManager::formatNumber(home->getCurrentMoney())), std::string::npos)
      << shown;
}

}  // namespace
