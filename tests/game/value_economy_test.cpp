/*
 * Checks the arithmetic of the game economy behind ValueManager: prices, rank multipliers, income
 * per second, tap value and progress figures. Input goes in by two routes: setActionCount,
 * setActionRank and setLevel change in-memory mirrors, while Of use, the Tg time, taps and spot
 * flags are written to the settings store by key. The getters reflect both at the time of the
 * call, so a test can change one input and ask again. ValueTest starts from no copies, rank 1 and
 * level 1, so a test sets only what it needs.
 */
#include <limits>
#include <vector>

#include "tests/game/value_fixture.h"

namespace {

using testing_support::ValueTest;
using VM = ValueManager;
constexpr unsigned long long kMax = std::numeric_limits<unsigned long long>::max();

TEST_F(ValueTest, PricesGrowBy115TruncatedAtEveryStep) {
  struct Case {
    int id;
    std::vector<unsigned long long> prices;  // after 0, 1, 2, ... copies
  };
  Case const cases[] = {
      {1, {15, 17, 19, 21, 24, 27, 31, 35, 40, 46, 52}},
      {2, {240, 276, 317, 364, 418}},
      {3, {1600, 1839}},  // 1.15 as a double is just below 1.15
      {4, {10000, 11500, 13224, 15207}},
      {14, {180000000000000ULL}},
  };
  for (Case const& c : cases) {
    for (std::size_t n = 0; n < c.prices.size(); ++n) {
      VM::setActionCount(c.id, n);
      EXPECT_EQ(VM::getActionCost(c.id), c.prices[n]) << "action " << c.id << ", " << n;
    }
  }
}

// Recomputes the rule step by step from the base price; COST is indexed from 0 while ids start at
// 1.
TEST_F(ValueTest, PricesFollowTheStepRuleUntilTheySaturateAndStaySaturated) {
  for (int id = 1; id <= VM::kActionCount; ++id) {
    unsigned long long expected = VM::ActionStatus::COST[id - 1];
    unsigned long long n = 0;
    // Ends only because the price grows at each step. A base price of 1 to 6 would stick, since 6
    // * 1.15 = 6.9 is cut back to 6.
    for (; expected != kMax; ++n) {
      VM::setActionCount(id, n);
      ASSERT_EQ(VM::getActionCost(id), expected) << "action " << id << ", " << n;
      // Goes through double just as the rule does, so the rounding of prices above 2^53 is part of
      // the expected value.
      expected = VM::doubleToULongLong(static_cast<double>(expected) * 1.15);
    }
    // Guards against a loop that ended early and compared little.
    EXPECT_GT(n, 50u) << id;
    // n is the first saturated count. The count kMax also shows that the price is not found by
    // walking through the copies one by one, which would not finish.
    for (unsigned long long const more : {n, n + 1, n + 1000, kMax}) {
      VM::setActionCount(id, more);
      EXPECT_EQ(VM::getActionCost(id), kMax) << "action " << id << ", " << more;
    }
  }
}

TEST_F(ValueTest, RankDecidesMultiplierAndRankUpRequirement) {
  struct Case {
    int id, rank, power, nextPower, level;
    unsigned long long cost;
  };
  // Rank 4 is the last one: its next multiplier reads 1, and its level and cost read 0, meaning
  // there is no further rank-up.
  Case const cases[] = {
      {1, 1, 1, 2, 3, 150},
      {1, 2, 2, 20, 2000, 15000},
      {1, 3, 20, 200, 5000, 15000000},
      {1, 4, 200, 1, 0, 0},
      {6, 1, 1, 2, 1200, 40000000},  // action 6's rank-ups cost more than action 7's
      {7, 1, 1, 2, 1400, 20000000},
      {14, 3, 20, 200, 95000, 1200000000000000000ULL},
      {14, 4, 200, 1, 0, 0},
  };
  for (Case const& c : cases) {
    VM::setActionRank(c.id, c.rank);
    // The second argument is an offset from the current rank: 0 asks for this rank's multiplier, 1
    // for the next one's.
    EXPECT_EQ(VM::getActionPowerRate(c.id, 0), c.power) << c.id << "/" << c.rank;
    EXPECT_EQ(VM::getActionPowerRate(c.id, 1), c.nextPower) << c.id << "/" << c.rank;
    EXPECT_EQ(VM::getActionRnakupUnlockedLevel(c.id), c.level) << c.id << "/" << c.rank;
    EXPECT_EQ(VM::getActionRnakupCost(c.id), c.cost) << c.id << "/" << c.rank;
  }
}

// Action 1 earns 1 per copy, so 5 copies at rank 2 give 5 * 1 * 2 = 10 and at rank 4 give 5 * 1 *
// 200 = 1000. The default money is the bare base and does not depend on owning a copy.
TEST_F(ValueTest, ActionIncomeIsBaseTimesCopiesTimesRankMultiplier) {
  VM::setActionCount(1, 5);
  VM::setActionRank(1, 2);
  EXPECT_EQ(VM::getActionGetMoney(1), 10u);
  VM::setActionRank(1, 4);
  EXPECT_EQ(VM::getActionGetMoney(1), 1000u);
  EXPECT_EQ(VM::getActionGetMoney(2), 0u);
  EXPECT_EQ(VM::getActionDefaultMoney(14), 12000000000ULL);
}

TEST_F(ValueTest, MoneyRateAppliesTheOfFactorAndTruncates) {
  struct Case {
    unsigned long long ofUsed, copiesOfAction1;
    double factor;
    unsigned long long rate;
  };
  // Each used Of adds 0.2 to a factor that starts at 1: three give 1.6, fifty give 11.
  Case const cases[] = {
      {0, 0, 1.0, 0},    {0, 7, 1.0, 7}, {3, 10, 1.6, 16}, {2, 1, 1.4, 1},  // 1.4 truncated
      {50, 3, 11.0, 33},
  };
  for (Case const& c : cases) {
    VM::setValueULongLong("of_used_count_key", c.ofUsed);
    VM::setActionCount(1, c.copiesOfAction1);
    // Compared with a tolerance because 0.2 has no exact double; with no Of used the factor must
    // be exactly 1.
    EXPECT_DOUBLE_EQ(VM::getOfRate(), c.factor) << c.ofUsed;
    EXPECT_EQ(VM::getMoneyRate(), c.rate) << c.ofUsed << "/" << c.copiesOfAction1;
  }
  VM::setValueULongLong("of_used_count_key", 0);
  EXPECT_EQ(VM::getOfRate(), 1.0);
}

TEST_F(ValueTest, MoneyRateSumsAllActionsAndSaturatesTheOfProduct) {
  for (int id = 1; id <= VM::kActionCount; ++id) VM::setActionCount(id, 2);
  VM::setActionRank(14, 3);
  unsigned long long expected = 0;
  for (int id = 1; id <= 13; ++id) expected += 2 * VM::ActionStatus::DEFAULT_MONEY[id - 1];
  // Action 14 at rank 3 earns 20 times its base for each of the two copies, 480,000,000,000 in
  // total.
  expected += 2 * 20 * 12000000000ULL;
  EXPECT_EQ(VM::getMoneyRate(), expected);

  // 2^63 per second doubled by five Of is 2^64: saturates instead of overflowing.
  for (int id = 1; id <= VM::kActionCount; ++id) VM::setActionCount(id, 0);
  VM::setActionCount(1, 1ULL << 63);
  VM::setValueULongLong("of_used_count_key", 5);
  EXPECT_EQ(VM::getMoneyRate(), kMax);
}

// The boost lasts through second 20 inclusive: at 20 seconds the tap still pays triple with 0
// left, at 21 it pays the plain square. Level 7 boosted gives 7 * 7 * 3 = 147.
TEST_F(ValueTest, TapValueIsLevelSquaredTripledDuringTheTgBoost) {
  struct Case {
    unsigned long long level;
    bool used;
    std::int64_t secondsAgo;
    unsigned long long money;
    int left;
  };
  Case const cases[] = {
      {1, false, 0, 1, -1},  {1000, false, 0, 1000000, -1}, {1, true, 0, 3, 20},
      {1, true, 20, 3, 0},   {1, true, 21, 1, 0},           {7, true, 5, 147, 15},
      {1, true, -30, 3, 20},  // used "in the future" (clock set back): counts as now
  };
  for (Case const& c : cases) {
    // The -1 is a marker: it survives only if getOneTapMoney does not write the time left, as when
    // the boost was never used.
    store().setIntegerForKey("tg_time_left_key", -1);
    setInt("use_tg_time_key", c.used ? kNow - c.secondsAgo : 0);
    VM::setLevel(c.level);
    EXPECT_EQ(VM::getOneTapMoney(), c.money) << c.level << "/" << c.secondsAgo;
    // Must come after getOneTapMoney, which stores the time left as a side effect.
    EXPECT_EQ(store().getIntegerForKey("tg_time_left_key"), c.left)
        << c.level << "/" << c.secondsAgo;
    EXPECT_EQ(VM::isTgTime(), c.money == 3 * c.level * c.level) << c.secondsAgo;
  }
}

TEST_F(ValueTest, ProgressFiguresCountOwnedActions) {
  EXPECT_EQ(VM::getActionGetPer(), 0);
  EXPECT_EQ(VM::getMaximumActionID(), 0);
  for (int id : {1, 2, 5}) VM::setActionCount(id, 1);
  // The highest owned id, not the number of owned actions, which is 3 here.
  EXPECT_EQ(VM::getMaximumActionID(), 5);
  EXPECT_EQ(VM::getActionGetPer(), 21);  // 3/14 = 21.4 %
  for (int id = 1; id <= 13; ++id) VM::setActionCount(id, 1);
  // 13/14 is 92.86 %, cut to 92, so 100 appears only once the last action is owned.
  EXPECT_EQ(VM::getActionGetPer(), 92);
  VM::setActionCount(14, 1);
  EXPECT_EQ(VM::getActionGetPer(), 100);
  EXPECT_EQ(VM::getMaximumActionID(), 14);
}

TEST_F(ValueTest, AllPlaySpotsMeansEveryOneOfTheFifteen) {
  for (int id = 1; id <= 14; ++id) {
    VM::setValueBool(VM::keyWithId("is_went_play_spot_key_", id).c_str(), true);
  }
  EXPECT_FALSE(VM::isWentAllPlaySpot());
  VM::setValueBool("is_went_play_spot_key_15", true);
  EXPECT_TRUE(VM::isWentAllPlaySpot());
}

TEST_F(ValueTest, TablesOfSpotsAndAchievements) {
  EXPECT_EQ(VM::getEngagedPerPlaySpot(1), 0);
  EXPECT_EQ(VM::getEngagedPerPlaySpot(10), 80);
  EXPECT_EQ(VM::getUpdateLevelPlaySpot(10), 1000);
  EXPECT_EQ(VM::getUpdateLevelPlaySpot(15), 2500);
  EXPECT_EQ(VM::getAchievementUpdateLevel(1), 50);
  EXPECT_EQ(VM::getAchievementUpdateLevel(43), 10000);
  EXPECT_EQ(VM::getAchievementUpdateLevel(50), 1000);
}

// The count draws on the tap count in the store and on the level mirror, which setLevel changes
// without saving.
TEST_F(ValueTest, ClearedAchievementsAreCountedFromTheSavedState) {
  EXPECT_EQ(VM::getClearedAchievementCount(), 0);
  VM::setValueULongLong("tap_count_key", 10000);  // 1-4
  VM::setLevel(30000);                            // 5-7
  EXPECT_EQ(VM::getClearedAchievementCount(), 7);
  EXPECT_EQ(VM::getStrClearedAchievementCount(), "7/50");
  // Cleared counts whether or not the achievement is unlocked.
  VM::setValueBool("engaged_play_spot_3_key", true);
  EXPECT_EQ(VM::getClearedAchievementCount(), 8);
}

}  // namespace
