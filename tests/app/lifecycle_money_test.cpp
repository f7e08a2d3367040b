// Money across a launch and a trip to the background, through the real
// application and the home screen it runs.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/director.h"
#include "engine/scene.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "tests/app/launch_fixture.h"

namespace {

constexpr float kFieldX = 160, kFieldY = 450;  // on the field, away from the heroine

using LifecycleMoneyTest = app_testing::LaunchFixture;

TEST_F(LifecycleMoneyTest, ColdStartWithoutASavedTimeEarnsFromTheFirstTick) {
  // A returning player whose first game was killed before the first time save:
  // the launch loads no mirror, the home screen must.
  for (int saved : {0, 1}) {
    store().setIntegerForKey("save_back_ground_time_key", saved);
    ValueManager::setValueULongLong("action_count_key_1", 9);
    ValueManager::setValueULongLong("current_money_key", 0);
    ValueManager::setValueULongLong("total_money_key", 0);
    HomeScene* home = launchToHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(homeState.moneyRate, 9u);
    driver().advance(10.0);
    EXPECT_EQ(home->getCurrentMoney(), 90u) << saved;
    EXPECT_EQ(stored("current_money_key"), 90u) << saved;
    engine::Director::reset();
    homeState = HomeState{};
    chekedRequest = 0;
    ValueManager::setActionCount(1, 0);
  }
}

// A game killed a few seconds after its launch, before any time save: the
// next launch pays only the time since then, not the first absence again.
TEST_F(LifecycleMoneyTest, AKilledGameIsNotPaidTheSameTimeAwayTwice) {
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime) - 600);
  ValueManager::setValueULongLong("action_count_key_1", 10);
  ASSERT_NE(launchToHome(), nullptr);
  EXPECT_EQ(stored("current_money_key"), 6000u);
  driver().advance(10.0);
  const unsigned long long beforeKill = stored("current_money_key");
  engine::Director::reset();  // no background hook, as after a kill
  homeState = HomeState{};
  chekedRequest = 0;
  ASSERT_NE(launchToHome(), nullptr);
  // At most the 10 s since the first launch again.
  EXPECT_LE(stored("current_money_key"), beforeKill + 110u);
  EXPECT_GE(stored("current_money_key"), beforeKill);
}

TEST_F(LifecycleMoneyTest, BackgroundKeepsTheMoneyEarnedSinceTheLastSave) {
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
  ValueManager::setValueULongLong("hero_level_key", 100);
  HomeScene* home = launchToHome();
  ASSERT_NE(home, nullptr);
  driver().stepFrames(30);  // half a second after the last money save
  for (int i = 0; i < 3; ++i) driver().tap(kFieldX, kFieldY);
  ASSERT_EQ(home->getCurrentMoney(), 30000u);

  driver().enterBackground();
  EXPECT_EQ(stored("current_money_key"), 30000u);
  EXPECT_EQ(stored("total_money_key"), 30000u);
  driver().moveWallClock(100);
  driver().enterForeground();
  driver().stepFrames(60);
  EXPECT_EQ(home->getCurrentMoney(), 30000u);
  EXPECT_EQ(stored("current_money_key"), 30000u);
  EXPECT_EQ(stored("tap_count_key"), 3u);
}

TEST_F(LifecycleMoneyTest, ReturnAfter2038CreditsTheRealTimeAway) {
  // 100 s away at 7 per second, with the saved time past 2^31.
  constexpr std::int64_t kNow = 2'200'000'000;
  driver().moveWallClock(static_cast<double>(kNow) - kStartTime);
  ValueManager::setValueULongLong("action_count_key_1", 7);
  ValueManager::saveMoment("save_back_ground_time_key", kNow - 100);
  HomeScene* home = launchToHome();
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->getCurrentMoney(), 700u);
  driver().enterBackground();
  driver().moveWallClock(100);
  driver().enterForeground();
  driver().stepFrames(1);
  EXPECT_EQ(stored("current_money_key"), 1400u);
}

TEST_F(LifecycleMoneyTest, SavedTimeAheadOfTheClockCreditsNothing) {
  // The clock was a month ahead when the game was closed, then put right.
  ValueManager::setValueULongLong("action_count_key_1", 7);
  ValueManager::saveMoment("save_back_ground_time_key",
                           static_cast<std::int64_t>(kStartTime) + 30 * 86400);
  ValueManager::setValueULongLong("play_spot_stamina_key", 1);
  ValueManager::saveMoment("play_spot_time_key", static_cast<std::int64_t>(kStartTime) + 87000);
  HomeScene* home = launchToHome();
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->getCurrentMoney(), 0u);
  EXPECT_EQ(ValueManager::secondsSinceMoment("play_spot_time_key"), 0);
  // The stamina countdown restarted at launch: a point some 1200 s later.
  driver().moveWallClock(1190);
  driver().advance(1.0);
  EXPECT_EQ(stored("play_spot_stamina_key"), 1u);
  driver().moveWallClock(10);
  driver().advance(1.0);
  EXPECT_EQ(stored("play_spot_stamina_key"), 2u);
}

constexpr double kMonth = 30 * 86400;

TEST_F(LifecycleMoneyTest, ClockPutBackWhileRunningCutsBoostAndStaminaWaitToTheirLength) {
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
  ValueManager::setValueULongLong("hero_level_key", 10);
  HomeScene* home = launchToHome();
  ASSERT_NE(home, nullptr);
  // With the clock a month ahead a Tg is used and a date started.
  driver().moveWallClock(kMonth);
  ValueManager::saveNowMoment("use_tg_time_key");
  ValueManager::setValueULongLong("play_spot_stamina_key", 2);
  ValueManager::saveNowMoment("play_spot_time_key");
  driver().moveWallClock(-kMonth);

  auto tapValue = [&] {
    const unsigned long long before = home->getCurrentMoney();
    driver().tap(kFieldX, kFieldY);
    return home->getCurrentMoney() - before;
  };
  EXPECT_EQ(tapValue(), 300u);
  driver().advance(19.0);
  EXPECT_EQ(tapValue(), 300u);
  driver().advance(2.0);
  EXPECT_EQ(tapValue(), 100u);
  // The stamina countdown started again when the clock came back.
  driver().moveWallClock(1170);
  driver().advance(1.0);
  EXPECT_EQ(stored("play_spot_stamina_key"), 2u);
  driver().moveWallClock(20);
  driver().advance(1.0);
  EXPECT_EQ(stored("play_spot_stamina_key"), 3u);
}

TEST_F(LifecycleMoneyTest, ClockMovedAMonthWhileAwayCreditsNothingBackAndOneHourForward) {
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
  ValueManager::setValueULongLong("action_count_key_1", 7);
  ValueManager::setValueULongLong("play_spot_stamina_key", 0);
  ValueManager::saveMoment("play_spot_time_key", static_cast<std::int64_t>(kStartTime));
  HomeScene* home = launchToHome();
  ASSERT_NE(home, nullptr);
  driver().advance(1.0);
  const unsigned long long start = home->getCurrentMoney();

  // Away with the clock a month ahead, back with it put right 100 s later.
  driver().moveWallClock(kMonth);
  driver().enterBackground();
  driver().moveWallClock(100 - kMonth);
  driver().enterForeground();
  driver().stepFrames(1);
  EXPECT_EQ(stored("current_money_key"), start);
  EXPECT_EQ(home->getCurrentMoney(), start);
  EXPECT_EQ(stored("play_spot_stamina_key"), 0u);

  // Away a month by the clock: one hour of income and full stamina.
  driver().enterBackground();
  driver().moveWallClock(kMonth);
  driver().enterForeground();
  driver().stepFrames(1);
  EXPECT_EQ(stored("current_money_key"), start + 3600 * 7);
  EXPECT_EQ(stored("play_spot_stamina_key"), 3u);
}

}  // namespace
