// The history screen's own money tick: interval and amount by income, the
// once-a-second save and saturation at the top of the range.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "tests/scenes/history/history_fixture.h"

namespace history_testing {
namespace {

constexpr unsigned long long kMax = ~0ULL;

struct TickCase {
  unsigned long long copies;  // of action 1, one money a second each
  int framesPerTick;
  unsigned long long firstTick;  // the whole yen of the income over one interval
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << "income " << c.copies; }

class HistoryMoneyTest : public HistoryFixture, public ::testing::WithParamInterface<TickCase> {};

TEST_P(HistoryMoneyTest, TicksAtItsBandIntervalPaysTheWholeIncomeAndSavesEachSecond) {
  const TickCase c = GetParam();
  VM::setActionCount(1, c.copies);
  VM::setValueULongLong("current_money_key", 100);
  VM::setValueULongLong("total_money_key", 1000);
  openHistory();  // the first interval counts from the next frame
  driver().stepFrames(c.framesPerTick - 1);
  EXPECT_EQ(history()->getTotalMoney(), 1000u);
  driver().stepFrames(1);
  EXPECT_EQ(history()->getTotalMoney(), 1000u + c.firstTick);
  EXPECT_EQ(history()->getTotalMoneyLabel()->getString(), yen(1000u + c.firstTick));
  if (c.framesPerTick < 60) {
    EXPECT_EQ(stored("total_money_key"), 1000u) << "held until the save";
  }

  driver().stepFrames(60 - c.framesPerTick);
  EXPECT_EQ(history()->getTotalMoney(), 1000u + c.copies);
  EXPECT_EQ(stored("total_money_key"), 1000u + c.copies);
  EXPECT_EQ(stored("current_money_key"), 100u + c.copies);
  EXPECT_EQ(history()->getTotalMoneyLabel()->getString(), yen(1000u + c.copies));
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

TEST_F(HistoryMoneyEdgeTest, MoneyStopsAtTheTop) {
  VM::setActionCount(1, 100);  // 5 a tick
  VM::setValueULongLong("current_money_key", kMax - 3);
  VM::setValueULongLong("total_money_key", kMax - 1);
  openHistory();
  wait(1.0);
  EXPECT_EQ(stored("current_money_key"), kMax);
  EXPECT_EQ(stored("total_money_key"), kMax);
  EXPECT_EQ(history()->getTotalMoneyLabel()->getString(), yen(kMax));
}

TEST_F(HistoryMoneyEdgeTest, CommitsOnceASecondAndAKillLosesAtMostTheLastSecond) {
  VM::setActionCount(1, 1000);  // twenty ticks a second
  openHistory();
  wait(0.5);
  const std::uint64_t commits = store().commitCount();
  for (int frame = 1; frame <= 600; ++frame) {
    driver().stepFrames(1);
    // What a kill at this frame would leave.
    ASSERT_GE(stored("total_money_key") + 1000, history()->getTotalMoney()) << frame;
  }
  EXPECT_LE(store().commitCount() - commits, 10u);
  EXPECT_GE(store().commitCount() - commits, 9u);

  // Leaving takes the money shown to the home screen.
  tapBack();
  EXPECT_EQ(stored("total_money_key"), history()->getTotalMoney());
  EXPECT_EQ(stored("current_money_key"), history()->getCurrentMoney());
}

}  // namespace
}  // namespace history_testing
