// Money held by the home screen: ticks per income band, saturation, saving and
// the return from the background.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "tests/scenes/home/home_fixture.h"

namespace home_testing {
namespace {

struct TickCase {
  unsigned long long rate;
  double interval;
  unsigned long long firstTick;  // the whole yen of rate × interval
};

// Stable test names under ctest (the default prints padding bytes).
void PrintTo(const TickCase& c, std::ostream* os) { *os << "rate " << c.rate; }

class MoneyTickTest : public HomeFixture, public ::testing::WithParamInterface<TickCase> {};

TEST_P(MoneyTickTest, TicksAtItsBandIntervalAndPaysTheWholeIncomeEachSecond) {
  const TickCase c = GetParam();
  returningPlayer();
  ownAction(1, c.rate);  // action 1 earns 1 per copy
  openHome();
  const int frames = static_cast<int>(std::lround(c.interval * 60));

  driver().stepFrames(frames - 1);
  EXPECT_EQ(moneyLabel(), yen(0));
  driver().stepFrames(1);
  EXPECT_EQ(moneyLabel(), yen(c.firstTick));
  driver().stepFrames(60 - frames);
  EXPECT_EQ(moneyLabel(), yen(c.rate));
  EXPECT_EQ(stored("current_money_key"), c.rate);
  EXPECT_EQ(stored("total_money_key"), c.rate);
  driver().stepFrames(60);
  EXPECT_EQ(moneyLabel(), yen(2 * c.rate));
}

INSTANTIATE_TEST_SUITE_P(Bands, MoneyTickTest,
                         ::testing::Values(TickCase{0, 1.0, 0}, TickCase{1, 1.0, 1},
                                           TickCase{3, 0.5, 1}, TickCase{4, 0.5, 2},
                                           TickCase{9, 0.2, 1}, TickCase{15, 0.1, 1},
                                           TickCase{25, 0.1, 2}),
                         [](const auto& info) { return "Rate" + std::to_string(info.param.rate); });

using HomeMoneyTest = HomeFixture;

TEST_F(HomeMoneyTest, RaisedIncomeShortensTheTickAtOnce) {
  returningPlayer();
  ownAction(1, 1);
  openHome();
  driver().stepFrames(30);
  ownAction(1, 20);
  homeState.moneyRate = ValueManager::getMoneyRate();
  // Re-armed at 0.1 s with half a second already counted: it pays at once,
  // the 31 frames since the start at the income it finds.
  driver().stepFrames(1);
  EXPECT_EQ(moneyLabel(), yen(10));
  driver().stepFrames(6);
  EXPECT_EQ(moneyLabel(), yen(12));
}

// current1 is the money after the first tick, total1 the total after a whole second.
struct SaturationCase {
  const char* name;
  unsigned long long current, total;
  unsigned long long current1, total1;
};

// Stable test names under ctest (the default prints padding bytes).
void PrintTo(const SaturationCase& c, std::ostream* os) { *os << c.name; }

class MoneySaturationTest : public HomeFixture,
                            public ::testing::WithParamInterface<SaturationCase> {};

// The total grows only by what the current money could take: from kMax - 1 a tick of 5 adds 1 to
// both, and at kMax the total stays at 1000.
TEST_P(MoneySaturationTest, TickStopsAtTheTop) {
  const SaturationCase c = GetParam();
  returningPlayer();
  setStored("current_money_key", c.current);
  setStored("total_money_key", c.total);
  ownAction(1, 50);  // 5 per tick
  openHome();
  driver().stepFrames(6);
  EXPECT_EQ(moneyLabel(), yen(c.current1));
  driver().stepFrames(54);
  // The other 54 frames hold nine ticks, 9 * 5 = 45, so TotalNearTop goes from 15 to 60.
  EXPECT_EQ(stored("current_money_key"), c.current1 == kMax ? kMax : c.current1 + 45);
  EXPECT_EQ(stored("total_money_key"), c.total1);
}

INSTANTIATE_TEST_SUITE_P(Edges, MoneySaturationTest,
                         ::testing::Values(SaturationCase{"CurrentOneBelowTop", kMax - 1, 1000,
                                                          kMax, 1001},
                                           SaturationCase{"CurrentAtTop", kMax, 1000, kMax, 1000},
                                           SaturationCase{"TotalNearTop", 10, kMax - 2, 15, kMax}),
                         [](const auto& info) { return std::string(info.param.name); });

// The payment of frame 60 is already part of that frame's save, hence 101. Spending lowers the
// current money but leaves the total alone.
TEST_F(HomeMoneyTest, SavesEverySecondAndSpendingSavesAtOnce) {
  returningPlayer();
  setStored("current_money_key", 100);
  setStored("total_money_key", 100);
  ownAction(1, 1);
  openHome();

  driver().stepFrames(59);
  EXPECT_EQ(stored("current_money_key"), 100u);
  driver().stepFrames(1);
  EXPECT_EQ(stored("current_money_key"), 101u);
  EXPECT_EQ(stored("total_money_key"), 101u);

  home()->minusCurrentMoney(60);
  EXPECT_EQ(stored("current_money_key"), 41u);
  EXPECT_EQ(stored("total_money_key"), 101u);
  EXPECT_EQ(moneyLabel(), yen(41));
}

// The moment is saved with the money, each second, so a kill leaves the two in step.
TEST_F(HomeMoneyTest, TimeIsSavedWithTheMoneyEverySecond) {
  returningPlayer();
  openHome();
  wait(0.5);
  EXPECT_EQ(store().getIntegerForKey("save_back_ground_time_key"), static_cast<int>(kStartTime));
  for (int second = 1; second <= 3; ++second) {
    wait(second == 1 ? 0.5 : 1.0);
    EXPECT_EQ(store().getIntegerForKey("save_back_ground_time_key"),
              static_cast<int>(driver().now()))
        << second;
  }
}

// No action is owned, so the rate is 0 and any change of the amounts comes from a reload.
TEST_F(HomeMoneyTest, ForegroundShowsNumberThenYenAndReloadsOnTheNextTick) {
  returningPlayer();
  setStored("current_money_key", 10);
  openHome();
  driver().stepFrames(20);

  // The application has credited the time away before calling the screen.
  setStored("current_money_key", 5000);
  setStored("total_money_key", 7000);
  home()->onApplicationWillEnterForeground();
  EXPECT_EQ(moneyLabel(), ValueManager::formatNumber(5000) + L("YEN"));

  // A second credit before the tick: the tick reloads from the store once more.
  setStored("current_money_key", 6000);
  setStored("total_money_key", 8000);
  // Completes the first second. Without the reload, the screen's 5000 would show here and could
  // overwrite the 6000.
  driver().stepFrames(40);
  EXPECT_EQ(moneyLabel(), yen(6000));
  EXPECT_EQ(stored("current_money_key"), 6000u);
  EXPECT_EQ(stored("total_money_key"), 8000u);
}

}  // namespace
}  // namespace home_testing
