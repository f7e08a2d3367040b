// The income the header shows against the money the screens that earn pay,
// through the real application: over whole seconds on home and on history,
// and the same seconds running or away.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "engine/director.h"
#include "game/value_manager.h"
#include "scenes/history/history_scene.h"
#include "scenes/home/home_scene.h"
#include "tests/app/launch_fixture.h"

namespace {

using Money = std::function<unsigned long long()>;

class IncomeTest : public app_testing::LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
  }

  // Job 10 earns a million a second a copy, job 1 one; counts stay in range.
  static void setIncome(unsigned long long rate) {
    ValueManager::setValueULongLong("action_count_key_10", rate / 1'000'000);
    ValueManager::setValueULongLong("action_count_key_1", rate % 1'000'000);
  }

  // Runs to the next tick of money and returns what it shows then.
  unsigned long long toNextTick(const Money& money) {
    const unsigned long long before = money();
    for (int frame = 0; frame < 120 && money() == before; ++frame) driver().stepFrames(1);
    return money();
  }

  HistoryScene* openHistoryTab() {
    driver().tap(320 - 43, 35);
    wait(0.5);
    return HistoryScene::liveScreen();
  }
};

class IncomeTableTest : public IncomeTest,
                        public ::testing::WithParamInterface<unsigned long long> {};

TEST_P(IncomeTableTest, HomeAndHistoryPayTheIncomeOverAHundredSeconds) {
  const unsigned long long rate = GetParam();
  setIncome(rate);
  HomeScene* home = launchToHome();
  ASSERT_NE(home, nullptr);
  ASSERT_EQ(ValueManager::getMoneyRate(), rate);

  // From tick to tick: 100 s is a whole number of every tick interval.
  const Money onHome = [home] { return home->getCurrentMoney(); };
  unsigned long long start = toNextTick(onHome);
  wait(100);
  EXPECT_EQ(home->getCurrentMoney() - start, rate * 100) << "home";

  HistoryScene* history = openHistoryTab();
  ASSERT_NE(history, nullptr);
  const Money onHistory = [history] { return history->getTotalMoney(); };
  start = toNextTick(onHistory);
  wait(100);
  EXPECT_EQ(history->getTotalMoney() - start, rate * 100) << "history";
}

INSTANTIATE_TEST_SUITE_P(Incomes, IncomeTableTest,
                         ::testing::Values(1ULL, 2ULL, 3ULL, 7ULL, 9ULL, 10ULL, 19ULL, 99ULL,
                                           199ULL, 1'000'000'000'000'000ULL),
                         [](const auto& info) { return "Rate" + std::to_string(info.param); });

TEST_F(IncomeTest, SixHundredSecondsAwayPayWhatSixHundredSecondsRunningPay) {
  // 19 pays 1.9 a tick; the larger income is rounded by a double at 600 s.
  for (unsigned long long rate : {19ULL, 1'000'000'000'000'007ULL}) {
    setIncome(rate);
    ValueManager::setValueULongLong("current_money_key", 0);
    HomeScene* home = launchToHome();
    ASSERT_NE(home, nullptr);
    const Money money = [home] { return home->getCurrentMoney(); };

    const unsigned long long start = toNextTick(money);
    wait(600);
    const unsigned long long running = home->getCurrentMoney() - start;

    driver().enterBackground();
    const unsigned long long atBackground = stored("current_money_key");
    driver().moveWallClock(600);
    driver().enterForeground();
    const unsigned long long away = stored("current_money_key") - atBackground;

    EXPECT_EQ(running, rate * 600) << rate;
    EXPECT_EQ(away, running) << rate;
    EXPECT_EQ(home->getCurrentMoney(), atBackground + away) << rate;

    engine::Director::reset();
    homeState = HomeState{};
    chekedRequest = 0;
  }
}

// Home and the tab screens replace one another through a fade: every frame of
// the way, and the time another tab showed, is paid once, whichever screen
// pays it.
struct SwitchCase {
  const char* name;
  float tabX;  // the home tab that leaves; the back button sits where history's tab is
};

class ScreenSwitchTest : public IncomeTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ScreenSwitchTest, EveryFrameOfManySwitchesIsPaidOnce) {
  const unsigned long long rate = 1'000'007;  // a yen a microsecond, and a carry
  setIncome(rate);
  ASSERT_NE(launchToHome(), nullptr);
  auto& director = engine::Director::getInstance();
  auto home = [] {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    return dynamic_cast<HomeScene*>(scene->getChildren().front());
  };
  const Money total = [&home] { return home() ? home()->getTotalMoney() : 0; };
  auto micros = [](double seconds) { return static_cast<long long>(std::llround(seconds * 1e6)); };

  const unsigned long long before = toNextTick(total);
  const long long from = micros(director.getTotalTime());
  for (int trip = 0; trip < 25; ++trip) {
    driver().tap(GetParam().tabX, 35);
    wait(0.45 + 0.01 * trip);  // the way out ends at different points of a tick
    ASSERT_FALSE(showing<HomeScene>()) << trip;
    driver().tap(320 - 43, 35);  // back
    wait(0.5);
    ASSERT_TRUE(showing<HomeScene>()) << trip;
  }
  const unsigned long long after = toNextTick(total);
  const long long to = micros(director.getTotalTime());

  const unsigned long long owed =
      (rate / 1'000'000) * static_cast<unsigned long long>(to - from) +
      (rate % 1'000'000) * static_cast<unsigned long long>(to - from) / 1'000'000;
  // The first tick carried less than a yen from before it.
  EXPECT_GE(after - before, owed) << "seconds " << (to - from) / 1e6;
  EXPECT_LE(after - before, owed + 1) << "seconds " << (to - from) / 1e6;
}

INSTANTIATE_TEST_SUITE_P(Tabs, ScreenSwitchTest,
                         ::testing::Values(SwitchCase{"History", 320 - 43},
                                           SwitchCase{"Achievements", 320 - 121}),
                         [](const auto& info) { return std::string(info.param.name); });

// A kill leaves the last once-a-second save: the next launch pays the time
// since that save, not again the seconds the killed game had already paid.
class KilledGameTest : public IncomeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledGameTest, IsNotPaidItsPlayedSecondsAgain) {
  setIncome(1000);
  ASSERT_NE(launchToHome(), nullptr);
  if (GetParam()) {
    ASSERT_NE(openHistoryTab(), nullptr);
  }
  wait(50.0);
  const unsigned long long saved = stored("current_money_key");
  const unsigned long long savedTotal = stored("total_money_key");
  engine::Director::reset();  // no background hook, as after a kill
  homeState = HomeState{};
  chekedRequest = 0;
  ASSERT_NE(launchToHome(), nullptr);
  // At most the second between the last save and the kill.
  EXPECT_LE(stored("current_money_key"), saved + 1000);
  EXPECT_LE(stored("total_money_key"), savedTotal + 1000);
}

INSTANTIATE_TEST_SUITE_P(OnHomeAndOnHistory, KilledGameTest, ::testing::Bool());

}  // namespace
