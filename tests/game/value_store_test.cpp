/*
 * Checks how ValueManager turns the texts of its store into numbers and back. Counts, ranks and
 * the level take two steps: loadStatus reads their keys into an in-memory mirror, and the getters
 * then answer from that mirror, so a test that writes such a key must load before it reads. Item
 * counts and plain 64-bit keys are read straight from the store. The later tests push ranks,
 * income and sums past their limits, where results must stop at the top or fall back to a neutral
 * value instead of wrapping.
 */
#include <cmath>
#include <limits>

#include "tests/game/value_fixture.h"

namespace {

using testing_support::ValueTest;
using VM = ValueManager;
constexpr unsigned long long kMax = std::numeric_limits<unsigned long long>::max();

// A missing rank or level is written back as 1, while a missing count reads as 0 and its key stays
// absent. Code that looks at the store after a load can therefore rely on the rank and level keys,
// but not on the count keys.
TEST_F(ValueTest, LoadingAnEmptyStoreRepairsRanksAndLevelToOne) {
  VM::loadStatus();
  for (int id = 1; id <= VM::kActionCount; ++id) {
    EXPECT_EQ(VM::getActionCount(id), 0u) << id;
    EXPECT_FALSE(VM::isGetAction(id)) << id;
    EXPECT_EQ(VM::getActionRank(id), 1) << id;
    EXPECT_EQ(stored(VM::keyWithId("action_rank_key_", id).c_str()), "1") << id;
    EXPECT_EQ(stored(VM::keyWithId("action_count_key_", id).c_str()), "<absent>") << id;
  }
  EXPECT_EQ(VM::getLevel(), 1u);
  EXPECT_EQ(stored("hero_level_key"), "1");
}

TEST_F(ValueTest, LoadingReadsStoredCountsRanksAndLevel) {
  VM::setValueULongLong("action_count_key_14", 7);
  VM::setValueULongLong("action_rank_key_5", 3);
  // Zero lies below the lowest rank, so the load has to raise it to 1 in the mirror and in the
  // store alike.
  VM::setValueULongLong("action_rank_key_6", 0);
  // 999999 is the highest level, so it must pass unchanged.
  VM::setValueULongLong("hero_level_key", 999999);
  VM::loadStatus();
  EXPECT_EQ(VM::getActionCount(14), 7u);
  EXPECT_TRUE(VM::isGetAction(14));
  EXPECT_EQ(VM::getActionRank(5), 3);
  EXPECT_EQ(VM::getActionRank(6), 1);
  EXPECT_EQ(stored("action_rank_key_6"), "1");
  EXPECT_EQ(VM::getLevel(), 999999u);
}

// The setters change the mirror alone: the empty dump shows that not one key was written. A caller
// that wants the value to outlast the run has to write the key as well.
TEST_F(ValueTest, MirrorSettersLeaveTheStoreAlone) {
  VM::setActionCount(3, 12);
  VM::setActionRank(3, 4);
  VM::setLevel(40);
  EXPECT_EQ(VM::getActionCount(3), 12u);
  EXPECT_EQ(VM::getActionRank(3), 4);
  EXPECT_EQ(VM::getLevel(), 40u);
  EXPECT_TRUE(store().dump().empty());
}

// Base zero lets the prefix choose the number system: "0x10" is 16 and "010" is octal 8, not ten.
// Reading stops at the first character that is no digit, so "12abc" gives 12, and a text without
// leading digits gives 0.
TEST_F(ValueTest, U64KeysReadLikeStrtoullBaseZero) {
  struct Case {
    char const* text;
    unsigned long long value;
  };
  Case const cases[] = {
      {"0x10", 16},
      {"010", 8},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {" 42", 42},
      {"18446744073709551615", kMax},
      {"99999999999999999999", kMax},  // out of range reads the largest value
  };
  for (Case const& c : cases) {
    // The raw text goes in directly, because setValueULongLong could only produce plain decimal
    // digits.
    store().setStringForKey("tap_count_key", c.text);
    EXPECT_EQ(VM::getValueULongLong("tap_count_key"), c.value) << '"' << c.text << '"';
  }
  EXPECT_EQ(VM::getValueULongLong("never_written_key"), 0u);
}

// The largest value needs all 64 bits. A detour through a signed type or a double on either way
// would change its digits.
TEST_F(ValueTest, U64KeysStoreDecimalDigitsAndRoundTripTheLargestValue) {
  VM::setValueULongLong("total_money_key", kMax);
  EXPECT_EQ(stored("total_money_key"), "18446744073709551615");
  EXPECT_EQ(VM::getValueULongLong("total_money_key"), kMax);
  // Zero is stored as a text of its own; the key is not removed.
  VM::setValueULongLong("total_money_key", 0);
  EXPECT_EQ(stored("total_money_key"), "0");
}

TEST_F(ValueTest, BoolsAndItemCountsReadTheirKeys) {
  EXPECT_FALSE(VM::getValueBool("is_went_play_spot_key_1"));
  VM::setValueBool("is_went_play_spot_key_1", true);
  EXPECT_TRUE(VM::getValueBool("is_went_play_spot_key_1"));
  // No load follows these writes: the three item getters see the keys at once, unlike the mirrored
  // counts and ranks.
  VM::setValueULongLong("ts_count_key", 2);
  VM::setValueULongLong("of_count_key", 3);
  VM::setValueULongLong("of_used_count_key", 4);
  EXPECT_EQ(VM::getTgCount(), 2u);
  EXPECT_EQ(VM::getOfCount(), 3u);
  EXPECT_EQ(VM::getOfUsedCount(), 4u);
}

// Saves edited by hand or damaged on the way to the disk: every value the game
// reads comes back in its range, and only ranks and the level (which the loader
// writes anyway) are repaired in the store.
TEST_F(ValueTest, EditedSavesLoadEveryValueInItsRange) {
  enum Reader { kCount, kRank, kLevel, kTg, kOf, kOfUsed, kStamina };
  struct Case {
    Reader reader;
    char const* key;
    char const* text;
    unsigned long long value;
    char const* storedAfter;  // nullptr: the text stays as it was
  };
  // strtoull turns "-1" into 2^64 - 1, so the minus sign has to be noticed before the range is
  // applied, or a negative text would read as the top. The Tg rows also fix a border at 2^64 -
  // 2^31: from there up a number counts as an old negative and reads 0, while one less reads
  // 2147483647. Of counts have no such rule, so the same 2^64 - 1 gives their top.
  Case const cases[] = {
      // A number above the range reads as its top, whatever its low bits; a
      // minus sign or zero reads as the bottom.
      {kRank, "action_rank_key_1", "1000000000", 4, "4"},
      {kRank, "action_rank_key_1", "2147483648", 4, "4"},
      {kRank, "action_rank_key_1", "4294967298", 4, "4"},  // 2^32 + 2
      {kRank, "action_rank_key_1", "18446744073709551615", 4, "4"},
      {kRank, "action_rank_key_1", "-2147483648", 1, "1"},
      {kRank, "action_rank_key_1", "5", 4, "4"},
      {kRank, "action_rank_key_1", "12", 4, "4"},
      {kRank, "action_rank_key_1", "-1", 1, "1"},
      {kRank, "action_rank_key_1", "0x3", 3, nullptr},  // in range: the format stays
      {kLevel, "hero_level_key", "1000000000000", 999999, "999999"},
      {kLevel, "hero_level_key", "18446744073709551615", 999999, "999999"},
      {kLevel, "hero_level_key", "9223372036854775808", 999999, "999999"},  // 2^63
      {kLevel, "hero_level_key", "99999999999999999999", 999999, "999999"},
      {kLevel, "hero_level_key", "-7", 1, "1"},
      {kLevel, "hero_level_key", "-18446744073709551615", 1, "1"},
      {kLevel, "hero_level_key", "12abc", 12, nullptr},
      {kCount, "action_count_key_1", "18446744073709551615", 2147483647, nullptr},
      {kCount, "action_count_key_1", "-1", 0, nullptr},
      {kCount, "action_count_key_1", "2147483648", 2147483647, nullptr},
      {kCount, "action_count_key_1", "1000000000000", 2147483647, nullptr},
      // Older games left a Tg sum below zero sign-extended: 2^64 - 1 was -1.
      {kTg, "ts_count_key", "18446744073709551615", 0, nullptr},
      {kTg, "ts_count_key", "18446744071562067968", 0, nullptr},  // -2^31
      {kTg, "ts_count_key", "18446744071562067967", 2147483647, nullptr},
      {kTg, "ts_count_key", "99999999999999999999", 2147483647, nullptr},
      {kTg, "ts_count_key", "-1", 0, nullptr},
      {kTg, "ts_count_key", "1000000000000", 2147483647, nullptr},
      {kOf, "of_count_key", "18446744073709551615", 2147483647, nullptr},
      {kOf, "of_count_key", "-1", 0, nullptr},
      {kOf, "of_count_key", "0x80000000", 2147483647, nullptr},
      {kOfUsed, "of_used_count_key", "18446744073709551615", 50, nullptr},
      {kOfUsed, "of_used_count_key", "-1", 0, nullptr},
      {kOfUsed, "of_used_count_key", "51", 50, nullptr},
      {kOfUsed, "of_used_count_key", "4294967297", 50, nullptr},
      {kStamina, "play_spot_stamina_key", "4", 3, nullptr},
      {kStamina, "play_spot_stamina_key", "7", 3, nullptr},
      {kStamina, "play_spot_stamina_key", "-1", 0, nullptr},
      {kStamina, "play_spot_stamina_key", "18446744073709551615", 3, nullptr},
  };
  for (Case const& c : cases) {
    store().setStringForKey(c.key, c.text);
    // Needed for the count, rank and level rows, whose getters would otherwise answer from the
    // previous row's mirror.
    VM::loadStatus();
    unsigned long long value = 0;
    switch (c.reader) {
      case kCount:
        value = VM::getActionCount(1);
        break;
      case kRank:
        value = static_cast<unsigned long long>(VM::getActionRank(1));
        break;
      case kLevel:
        value = VM::getLevel();
        break;
      case kTg:
        value = VM::getTgCount();
        break;
      case kOf:
        value = VM::getOfCount();
        break;
      case kOfUsed:
        value = VM::getOfUsedCount();
        break;
      case kStamina:
        value = VM::getStamina();
        break;
    }
    EXPECT_EQ(value, c.value) << c.key << "=" << c.text;
    EXPECT_EQ(stored(c.key), c.storedAfter ? c.storedAfter : c.text) << c.key << "=" << c.text;
    // Without this the damaged text would be loaded again by the rows that follow.
    store().removeKey(c.key);
  }
}

// The setter takes any rank, so it reaches values that a load would have pulled into 1 to 4. The
// lookups must check the range before they compute an index: subtracting 1 from the smallest int
// would already overflow.
TEST_F(ValueTest, NoRankReadsOutsideTheRankupTables) {
  for (int rank : {0, -1, 5, 12, 1000000000, std::numeric_limits<int>::min(),
                   std::numeric_limits<int>::max()}) {
    VM::setActionRank(14, rank);
    EXPECT_EQ(VM::getActionRnakupUnlockedLevel(14), 0) << rank;
    EXPECT_EQ(VM::getActionRnakupCost(14), 0u) << rank;
    EXPECT_EQ(VM::getStrActionRnakupCost(14), "-") << rank;
  }
}

TEST_F(ValueTest, IncomeStopsAtTheTopInsteadOfWrapping) {
  VM::setActionCount(14, VM::kMaxItemCount);
  VM::setActionRank(14, 4);
  EXPECT_EQ(VM::getActionGetMoney(14), kMax);
  // Action 14 alone is at the top already, so a plain addition of one more per second would wrap
  // the total to 0.
  VM::setActionCount(1, 1);
  EXPECT_EQ(VM::getMoneyRate(), kMax);
}

TEST_F(ValueTest, CreditedSumsStopAtTheLargestValue) {
  VM::setValueULongLong("current_money_key", kMax - 5);
  // kMax - 5 plus 5 lands exactly on the top without being cut; the next call, adding 1, is the
  // one that has to saturate. The return value is the new sum, the same as the store then holds.
  EXPECT_EQ(VM::addValueULongLongSaturated("current_money_key", 5), kMax);
  EXPECT_EQ(VM::addValueULongLongSaturated("current_money_key", 1), kMax);
  EXPECT_EQ(VM::getValueULongLong("current_money_key"), kMax);
  EXPECT_EQ(VM::plusSaturated(2, 3), 5u);
}

TEST(DoubleToULongLong, TruncatesBelowTwoTo64AndSaturatesAbove) {
  // 2^64 is exact as a double, but kMax is not: it rounds up to 2^64. The limit therefore has to
  // exclude 2^64 itself, and the largest double below it is 2^64 - 2048.
  double const twoTo64 = 18446744073709551616.0;
  struct Case {
    double in;
    unsigned long long out;
  };
  // Casting a double that is out of range, or NaN, to an integer is undefined in C++, so those
  // inputs need an answer before the cast. Fractions are dropped, not rounded: 1839.9999999999998
  // gives 1839.
  Case const cases[] = {
      {0.0, 0},
      {1.9999, 1},
      {1839.9999999999998, 1839},
      {9007199254740993.0, 9007199254740992ULL},  // rounds to 2^53 as a double
      {std::nextafter(twoTo64, 0.0), 18446744073709549568ULL},
      {twoTo64, kMax},
      {1e300, kMax},
      {std::numeric_limits<double>::infinity(), kMax},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {-0.5, 0},
      {-1e20, 0},
  };
  for (Case const& c : cases) EXPECT_EQ(VM::doubleToULongLong(c.in), c.out) << c.in;
}

}  // namespace
