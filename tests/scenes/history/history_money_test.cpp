// The history screen's own money tick: interval and amount by income, and
// saturation at the top of the range.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/scenes/history/history_fixture.h"

namespace history_testing {
namespace {

constexpr unsigned long long kMax = ~0ULL;

struct TickCase {
  unsigned long long copies;  // of action 1, one money a second each
  int framesPerTick;
  unsigned long long amount;
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << "income " << c.copies; }

class HistoryMoneyTest : public HistoryFixture, public ::testing::WithParamInterface<TickCase> {};

TEST_P(HistoryMoneyTest, TotalGrowsByOneStepPerInterval) {
  const TickCase c = GetParam();
  VM::setActionCount(1, c.copies);
  VM::setValueULongLong("current_money_key", 100);
  VM::setValueULongLong("total_money_key", 1000);
  openHistory();
  driver().stepFrames(c.framesPerTick);  // the first interval counts from the next frame
  const unsigned long long total = stored("total_money_key");
  const unsigned long long current = stored("current_money_key");
  for (int tick = 1; tick <= 3; ++tick) {
    driver().stepFrames(c.framesPerTick - 1);
    EXPECT_EQ(stored("total_money_key"), total + (tick - 1) * c.amount) << "early, tick " << tick;
    driver().stepFrames(1);
    EXPECT_EQ(stored("total_money_key"), total + tick * c.amount) << "tick " << tick;
    EXPECT_EQ(stored("current_money_key"), current + tick * c.amount) << "tick " << tick;
  }
  EXPECT_EQ(history()->getTotalMoneyLabel()->getString(), yen(total + 3 * c.amount));
}

INSTANTIATE_TEST_SUITE_P(Incomes, HistoryMoneyTest,
                         ::testing::Values(TickCase{25, 3, 1}, TickCase{45, 3, 2},
                                           TickCase{19, 6, 1}, TickCase{7, 12, 1},
                                           TickCase{4, 30, 2}, TickCase{3, 30, 1},
                                           TickCase{1, 60, 1}),
                         [](const auto& info) {
                           return "Income" + std::to_string(info.param.copies);
                         });

using HistoryMoneyEdgeTest = HistoryFixture;

TEST_F(HistoryMoneyEdgeTest, MoneyStopsAtTheTopAndTheTickReadsTheStore) {
  VM::setActionCount(1, 100);  // 5 a tick
  VM::setValueULongLong("current_money_key", kMax - 3);
  VM::setValueULongLong("total_money_key", kMax - 1);
  openHistory();
  wait(0.2);
  EXPECT_EQ(stored("current_money_key"), kMax);
  EXPECT_EQ(stored("total_money_key"), kMax);

  // Money written by others while the screen shows is picked up, not lost.
  VM::setActionCount(1, 0);
  VM::setValueULongLong("current_money_key", 42);
  wait(1.1);
  EXPECT_EQ(stored("current_money_key"), 42u);
  EXPECT_EQ(history()->getCurrentMoney(), 42u);
}

}  // namespace
}  // namespace history_testing
