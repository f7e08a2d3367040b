#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <limits>
#include <vector>

#include "tests/game/value_fixture.h"
#include "text/localized_string.h"

namespace {

using testing_support::ValueTest;
using VM = ValueManager;
constexpr unsigned long long kMax = std::numeric_limits<unsigned long long>::max();

// Seven per second from seven copies of action 1.
void earnSevenPerSecond() { VM::setValueULongLong("action_count_key_1", 7); }

TEST_F(ValueTest, NoSavedTimeCreditsNothingAndLoadsNothing) {
  for (int saved : {0, 1}) {
    setInt("save_back_ground_time_key", saved);
    earnSevenPerSecond();
    VM::setValueULongLong("play_spot_stamina_key", 1);
    VM::plusBackgroundTimeMoney();
    EXPECT_EQ(VM::getValueULongLong("current_money_key"), 0u) << saved;
    EXPECT_EQ(VM::getActionCount(1), 0u) << saved;  // mirror not loaded
    EXPECT_EQ(VM::getValueULongLong("play_spot_stamina_key"), 1u) << saved;
    EXPECT_EQ(store().getIntegerForKey("play_spot_time_key", -1), -1) << saved;
  }
}

// Both sides of 19 January 2038, where a stored moment's low 32 bits wrap.
constexpr std::int64_t kAfter2038 = 2'200'000'000;
constexpr std::int64_t kBases[] = {1'700'000'000, kAfter2038};
constexpr std::int64_t kMonth = 30 * 86400;

// What a 32-bit key holds for a moment.
int low(std::int64_t moment) { return static_cast<std::int32_t>(moment); }

TEST_F(ValueTest, OfflineEarningsCountAtMostOneHour) {
  struct Case {
    std::int64_t away;
    unsigned long long gain;
  };
  // Negative: the clock was put back while the game was closed.
  Case const cases[] = {{7200, 25200},   {3600, 25200}, {100, 700},  {0, 0},
                        {kMonth, 25200}, {-500, 0},     {-kMonth, 0}};
  for (std::int64_t base : kBases) {
    setNow(base);
    for (Case const& c : cases) {
      VM::setValueULongLong("current_money_key", 10);
      VM::setValueULongLong("total_money_key", 1000);
      earnSevenPerSecond();
      VM::setValueULongLong("play_spot_stamina_key", 3);
      setInt("save_back_ground_time_key", base - c.away);
      VM::plusBackgroundTimeMoney();
      EXPECT_EQ(VM::getValueULongLong("current_money_key"), 10 + c.gain) << base << "/" << c.away;
      EXPECT_EQ(VM::getValueULongLong("total_money_key"), 1000 + c.gain) << base << "/" << c.away;
      EXPECT_EQ(VM::getActionCount(1), 7u);
      // The paid time is spent, and a saved time later than now is taken as now.
      EXPECT_EQ(store().getIntegerForKey("save_back_ground_time_key"), low(base));
    }
  }
}

TEST_F(ValueTest, OfflineEarningsSaturateTheMoneyKeys) {
  // 1.2e16 per second for an hour is past 2^64.
  VM::setValueULongLong("action_count_key_14", 1000000);
  VM::setValueULongLong("current_money_key", 5);
  VM::setValueULongLong("total_money_key", kMax - 1);
  setInt("save_back_ground_time_key", kNow - 3600);
  VM::plusBackgroundTimeMoney();
  EXPECT_EQ(VM::getMoneyRate(), 12000000000000000ULL);
  EXPECT_EQ(VM::getValueULongLong("current_money_key"), kMax);
  EXPECT_EQ(VM::getValueULongLong("total_money_key"), kMax);
}

TEST_F(ValueTest, OfflineReturnCatchesUpStamina) {
  for (std::int64_t base : kBases) {
    setNow(base);
    VM::setValueULongLong("play_spot_stamina_key", 1);
    setInt("play_spot_time_key", base - 2500);
    setInt("save_back_ground_time_key", base - 2500);
    VM::plusBackgroundTimeMoney();
    EXPECT_EQ(VM::getValueULongLong("play_spot_stamina_key"), 3u) << base;
    EXPECT_EQ(store().getIntegerForKey("play_spot_time_key"), low(base - 2500 + 2400)) << base;
  }
}

class StaminaTest : public ValueTest {
 protected:
  // Stamina before, seconds since the reference time, stamina after, and how
  // far the reference time moves.
  struct Case {
    unsigned long long stamina;
    std::int64_t age;
    unsigned long long after;
    std::int64_t referenceMove;
  };

  void expectStamina(std::initializer_list<Case> cases, void (*recover)()) {
    for (std::int64_t base : kBases) {
      setNow(base);
      for (const Case& c : cases) {
        VM::setValueULongLong("play_spot_stamina_key", c.stamina);
        setInt("play_spot_time_key", base - c.age);
        recover();
        EXPECT_EQ(VM::getValueULongLong("play_spot_stamina_key"), c.after)
            << base << ": " << c.stamina << "/" << c.age;
        EXPECT_EQ(store().getIntegerForKey("play_spot_time_key"),
                  low(base - c.age + c.referenceMove))
            << base << ": " << c.stamina << "/" << c.age;
      }
    }
  }
};

TEST_F(StaminaTest, CatchUpCountsWholePeriods) {
  expectStamina(
      {
          {2, 1200, 3, 1200},
          {0, 1199, 0, 0},
          {0, 2400, 2, 2400},
          {1, 2500, 3, 2400},
          {0, 99999, 3, 99600},
          {0, kMonth, 3, kMonth},
          {3, 5000, 3, 0},  // full: nothing moves
          // A reference later than now (the clock was put back) becomes now:
          // the countdown starts again and no point is added.
          {1, -1300, 1, -1300},
          {0, -kMonth, 0, -kMonth},
          {5, 5000, 5, 0},  // past the cap: nothing added
      },
      VM::recoveryStaminaFromBackground);
}

TEST_F(StaminaTest, TickAddsOnePointOnlyAfterAFullPeriod) {
  expectStamina(
      {
          {2, 1200, 2, 0},  // exactly one period: not yet
          {2, 1201, 3, 1200},
          {0, 5000, 1, 1200},  // one point per call, however long the gap
          {3, 5000, 3, 0},
          {1, -kMonth, 1, -kMonth},
          {4, 5000, 4, 0},
      },
      VM::recoveryStamina);
}

TEST_F(ValueTest, BoostAndLocksRunForTheirPeriods) {
  struct Case {
    char const* key;
    bool (*test)();
    std::int64_t period;
  };
  Case const cases[] = {
      {"use_tg_time_key", &VM::isTgTime, 21},  // running while 20 s or less ago
      {"get_tg_time_key", &VM::isLimitSharePowerupTime, 10800},
      {"play_movie_ad_time_key", &VM::isLockedMovieAd, 1800},
  };
  for (std::int64_t base : kBases) {
    for (Case const& c : cases) {
      setNow(base);
      store().setIntegerForKey(c.key, 0);
      EXPECT_FALSE(c.test()) << base << " " << c.key << " unset";
      setInt(c.key, base - c.period + 1);
      EXPECT_TRUE(c.test()) << base << " " << c.key;
      setInt(c.key, base - c.period);
      EXPECT_FALSE(c.test()) << base << " " << c.key;
      setInt(c.key, base - kMonth);
      EXPECT_FALSE(c.test()) << base << " " << c.key;
      // A moment later than now counts as now, so the period runs its length
      // from here and no longer, however far ahead the clock had been.
      for (std::int64_t ahead : {std::int64_t{100}, kMonth, std::int64_t{1} << 30}) {
        setNow(base);
        setInt(c.key, base + ahead);
        EXPECT_TRUE(c.test()) << base << " " << c.key << " +" << ahead;
        setNow(base + c.period - 1);
        EXPECT_TRUE(c.test()) << base << " " << c.key << " +" << ahead;
        setNow(base + c.period);
        EXPECT_FALSE(c.test()) << base << " " << c.key << " +" << ahead;
      }
    }
  }
  EXPECT_TRUE(VM::isVisibleAd());
  EXPECT_TRUE(VM::isVisibleMovieAd());
}

TEST_F(ValueTest, TapBoostLeftNeverExceedsTwentySeconds) {
  VM::setLevel(10);
  for (std::int64_t base : kBases) {
    struct Case {
      std::int64_t age;
      unsigned long long tap;
      int left;
    };
    Case const cases[] = {{0, 300, 20}, {5, 300, 15},       {20, 300, 0},
                          {21, 100, 0}, {-kMonth, 300, 20}, {-(std::int64_t{1} << 30), 300, 20}};
    for (Case const& c : cases) {
      setNow(base);
      setInt("use_tg_time_key", base - c.age);
      EXPECT_EQ(VM::getOneTapMoney(), c.tap) << base << "/" << c.age;
      EXPECT_EQ(store().getIntegerForKey("tg_time_left_key"), c.left) << base << "/" << c.age;
    }
  }
}

TEST_F(ValueTest, SavedMomentsAreTheLow32BitsOfNow) {
  for (std::int64_t base : kBases) {
    setNow(base);
    VM::saveBackgroundTime();
    VM::saveGetTgTime();
    VM::saveNowMoment("play_movie_ad_time_key");
    for (char const* key :
         {"save_back_ground_time_key", "get_tg_time_key", "play_movie_ad_time_key"}) {
      EXPECT_EQ(store().getIntegerForKey(key), low(base)) << base << " " << key;
    }
    setNow(base + 75);
    EXPECT_EQ(VM::secondsSinceMoment("get_tg_time_key"), 75) << base;
    EXPECT_EQ(VM::momentOf("get_tg_time_key"), base) << base;
  }
  EXPECT_EQ(VM::secondsSinceMoment("never_stored_key"), std::numeric_limits<std::int32_t>::max());
}

// A boost belongs to one run: a saved use later than the clock at launch is
// none, however far ahead (-2^31 lies 14 years ahead of 2023).
TEST_F(ValueTest, ALaunchEndsABoostSavedAheadOfTheClock) {
  struct Case {
    std::int64_t moment;
    bool kept;
  };
  Case const cases[] = {{std::numeric_limits<std::int32_t>::min(), false},
                        {kNow + 1, false},
                        {kNow + kMonth, false},
                        {kNow, true},
                        {kNow - 5, true}};
  for (Case const& c : cases) {
    setInt("use_tg_time_key", c.moment);
    VM::endTgUseAheadOfNow();
    EXPECT_EQ(VM::isTgTime(), c.kept) << c.moment;
    EXPECT_EQ(store().getIntegerForKey("use_tg_time_key") != 0, c.kept) << c.moment;
  }
}

TEST_F(ValueTest, TgCountChangesWithinItsRange) {
  VM::setPlusTgCount(1);
  EXPECT_EQ(stored("ts_count_key"), "1");
  VM::setPlusTgCount(4);
  VM::setPlusTgCount(-2);
  EXPECT_EQ(VM::getTgCount(), 3u);
  struct Case {
    char const* before;
    int n;
    char const* after;
  };
  Case const cases[] = {
      {"2147483647", 1, "2147483647"},            // stops at the top
      {"0", -1, "0"},                             // never below none
      {"18446744073709551615", 1, "1"},           // -1 as a signed sum once stored it
      {"4294967301", 1, "2147483647"},            // 2^32 + 5: above the range
      {"-2147483648", 2147483647, "2147483647"},  // a negative text reads as none
  };
  for (Case const& c : cases) {
    store().setStringForKey("ts_count_key", c.before);
    VM::setPlusTgCount(c.n);
    EXPECT_EQ(stored("ts_count_key"), c.after) << c.before << " " << c.n;
  }
}

class ClockTextTest : public ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    setenv("TZ", "JST-9", 1);  // UTC+9, no daylight time
    tzset();
    writeStrings("en.lproj", "\"SHARE_UNLOCKED_TIME\" = \"Share at\";\n\"CORON\" = \":\";\n");
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
    ValueTest::TearDown();
  }
  static constexpr std::int64_t kAt1307 = 1699934820;  // 04:07 UTC = 13:07 local
  static constexpr std::int64_t kAt0905 = 1699920300;  // 00:05 UTC = 09:05 local
  // Past what a 32-bit time_t holds (19 January 2038).
  static constexpr std::int64_t kAt0806In2039 = 2183670360;
  static constexpr std::int64_t kAt2359In2095 = 3971084340;
};

TEST_F(ClockTextTest, ShareLockTextShowsLocalHourAndMinuteUnpadded) {
  EXPECT_EQ(VM::getNextGetTgTime(), "");  // never shared: no lock
  for (auto [unlock, text] :
       {std::pair{kAt1307, "Share at 13:7"}, std::pair{kAt0905, "Share at 9:5"},
        std::pair{kAt0806In2039, "Share at 8:6"}, std::pair{kAt2359In2095, "Share at 23:59"}}) {
    setInt("get_tg_time_key", unlock - 10800);
    setNow(unlock - 60);
    EXPECT_EQ(VM::getNextGetTgTime(), text);
  }
  setNow(kAt0905);
  EXPECT_EQ(VM::getNextGetTgTime(), "");
}

TEST_F(ClockTextTest, RecoveryTextShowsLocalTimePaddedAnHourAfterTheReference) {
  setInt("play_spot_time_key", kAt1307 - 3600);
  EXPECT_EQ(VM::getStrRecoveryAllTime(), "13:07");
  setInt("play_spot_time_key", kAt0905 - 3600);
  EXPECT_EQ(VM::getStrRecoveryAllTime(), "09:05");
  for (auto [moment, text] :
       {std::pair{kAt0806In2039, "08:06"}, std::pair{kAt2359In2095, "23:59"}}) {
    setNow(moment - 3600);
    setInt("play_spot_time_key", moment - 3600);
    EXPECT_EQ(VM::getStrRecoveryAllTime(), text) << moment;
  }
}

TEST_F(ClockTextTest, DaylightTimeAfter2038FollowsTheZonesRule) {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  // 1 July 2061, 12:30 UTC: summer time, UTC+2; 1 December: winter, UTC+1.
  for (auto [moment, text] : {std::pair{std::int64_t{2887446600}, "14:30"},
                              std::pair{std::int64_t{2900665800}, "13:30"}}) {
    setNow(moment - 3600);
    setInt("play_spot_time_key", moment - 3600);
    EXPECT_EQ(VM::getStrRecoveryAllTime(), text) << moment;
  }
}

}  // namespace

namespace {

TEST_F(ValueTest, ActionNotificationWaitsUntilTheNextActionIsAffordable) {
  struct Case {
    std::vector<int> owned;  // one copy each
    unsigned long long money;
    int delay;
  };
  std::vector<int> const firstThirteen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  std::vector<int> all = firstThirteen;
  all.push_back(14);
  Case const cases[] = {
      {{2}, 0, 1},             // action 1 (15) at 10/s: 1.5 s truncated
      {{2}, 15, 0},            // exactly affordable
      {{2}, 16, -1},           // already affordable
      {{}, 0, -1},             // no income
      {firstThirteen, 0, -1},  // action 14 is more than an hour away
      {all, 0, -1},            // nothing left to buy
  };
  for (Case const& c : cases) {
    for (int id = 1; id <= VM::kActionCount; ++id) VM::setActionCount(id, 0);
    for (int id : c.owned) VM::setActionCount(id, 1);
    VM::setValueULongLong("current_money_key", c.money);
    EXPECT_EQ(VM::getNotificationDelay(1), c.delay) << c.owned.size() << "/" << c.money;
  }
  // The wait is cut to whole seconds before the one-hour test: 3600.5 s fits.
  for (int id = 1; id <= 13; ++id) VM::setActionCount(id, 1);
  VM::setActionCount(14, 0);
  unsigned long long const rate = VM::getMoneyRate();
  ASSERT_EQ(rate % 2, 1u);
  unsigned long long const price = VM::getActionCost(14);
  struct Wait {
    unsigned long long gap;
    int delay;
  };
  Wait const waits[] = {{3600 * rate + rate / 2, 3600}, {3601 * rate - 1, 3600}, {3601 * rate, -1}};
  for (Wait const& w : waits) {
    VM::setValueULongLong("current_money_key", price - w.gap);
    EXPECT_EQ(VM::getNotificationDelay(1), w.delay) << w.gap;
  }
  // Money 140 of a price 240 at 3 per second: 100 / 3 s.
  for (int id = 1; id <= VM::kActionCount; ++id) VM::setActionCount(id, 0);
  VM::setActionCount(1, 3);
  VM::setValueULongLong("current_money_key", 140);
  EXPECT_EQ(VM::getNotificationDelay(1), 33);
}

TEST_F(ValueTest, StaminaNotificationCountsFullPeriodsToThree) {
  int const delays[] = {3600, 2400, 1200, -1};
  for (int stamina = 0; stamina <= 3; ++stamina) {
    VM::setValueULongLong("play_spot_stamina_key", static_cast<unsigned long long>(stamina));
    EXPECT_EQ(VM::getNotificationDelay(2), delays[stamina]) << stamina;
  }
  EXPECT_EQ(VM::getNotificationDelay(3), -1);
  VM::setNotification(3);  // other kinds do nothing
}

}  // namespace
