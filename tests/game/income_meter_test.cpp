// The income meter's sums: exact over any cutting of the time, the one-hour
// limit, and the top of the range.
#include "game/income_meter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr unsigned long long kMax = ~0ULL;

struct CutCase {
  unsigned long long rate;
  int pieces;           // equal cuts of the span
  double pieceSeconds;  // each cut's length
  unsigned long long paid;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << "rate " << c.rate << " x" << c.pieces; }

class IncomeMeterCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(IncomeMeterCutTest, ManySmallPaymentsAddUpToRateTimesTime) {
  const CutCase c = GetParam();
  IncomeMeter meter;
  const double start = 12345.678;
  meter.start(start);
  unsigned long long paid = 0;
  for (int i = 1; i <= c.pieces; ++i) {
    const unsigned long long part = meter.pay(start + i * c.pieceSeconds, c.rate);
    paid = part > kMax - paid ? kMax : paid + part;
  }
  EXPECT_EQ(paid, c.paid);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, IncomeMeterCutTest,
    ::testing::Values(CutCase{7, 6000, 1.0 / 60, 700},            // frames
                      CutCase{19, 1000, 0.1, 1900},               // ticks of 0.1 s
                      CutCase{1, 3, 1.0 / 3, 1},                  // thirds of a yen
                      CutCase{999'999, 7, 1.0 / 7, 999'999},      // below a million
                      CutCase{1'000'001, 7, 1.0 / 7, 1'000'001},  // both parts
                      CutCase{1'000'000'000'000'007, 6000, 0.1, 600'000'000'000'004'200},
                      CutCase{kMax / 1000, 20, 0.05, kMax / 1000},
                      CutCase{kMax, 600, 1.0 / 60, kMax}),  // saturates
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(IncomeMeterTest, PaysNothingBeforeItStartsNorForTimeGoingBack) {
  IncomeMeter meter;
  EXPECT_EQ(meter.pay(100.0, 1000), 0u);
  meter.start(100.0);
  EXPECT_EQ(meter.pay(99.0, 1000), 0u);
  EXPECT_EQ(meter.pay(100.5, 1000), 500u);
}

TEST(IncomeMeterTest, CountsAtMostAnHourAtOnce) {
  IncomeMeter meter;
  meter.start(0.0);
  EXPECT_EQ(meter.pay(3600.0, 3), 10800u);
  EXPECT_EQ(meter.pay(3600.0 + 86400.0, 3), 10800u);
  // The time beyond the hour is not owed later.
  EXPECT_EQ(meter.pay(3600.0 + 86400.0 + 1.0, 3), 3u);
}

}  // namespace
