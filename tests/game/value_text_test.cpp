/*
 * Checks the texts ValueManager builds: grouped numbers, conversions, joined keys, replaced
 * placeholders and the labels shown to the player. The first tests call pure helpers and need no
 * store. The label tests write a small English strings file first, then set counts, ranks, levels
 * or keys and compare the finished text, so a failure may come from the number, its grouping or
 * the localized pieces around it.
 */
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "tests/game/value_fixture.h"

namespace {

using testing_support::ValueTest;
using VM = ValueManager;
constexpr unsigned long long kMax = std::numeric_limits<unsigned long long>::max();

// stringToChar and charJoin hand their caller a buffer made with new[]. The default deleter of
// unique_ptr<char> would call plain delete on it, which is undefined.
struct Owned {
  void operator()(char* p) const { delete[] p; }
};
using OwnedText = std::unique_ptr<char, Owned>;

TEST(FormatNumber, GroupsDigitsInThrees) {
  struct Case {
    unsigned long long value;
    char const* text;
  };
  // The rows sit where a comma first appears (999 and 1000) and where the digits fill whole
  // groups: 100000 must not start with a comma.
  Case const cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {kMax, "18,446,744,073,709,551,615"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(VM::formatNumber(c.value), c.text);
    EXPECT_EQ(VM::formatNumberShareText(c.value), c.text);
  }
}

TEST(Conversions, PlainDecimalTexts) {
  EXPECT_EQ(VM::intToString(-42), "-42");
  // The smallest int has no positive counterpart, so a conversion that negates first would
  // overflow here.
  EXPECT_EQ(VM::intToString(std::numeric_limits<int>::min()), "-2147483648");
  EXPECT_EQ(VM::uLongLongToString(kMax), "18446744073709551615");
  EXPECT_EQ(VM::stringToULongLong("0x10"), 16u);
  EXPECT_EQ(VM::stringToULongLong("010"), 8u);
  // A negative text reads as none, never as a wrapped fortune.
  for (const char* negative : {"-1", " -9", "-0x10", "\t-18446744073709551615"}) {
    // The sign counts even behind spaces or a tab and in front of a hex prefix.
    EXPECT_EQ(VM::stringToULongLong(negative), 0u) << negative;
  }
  EXPECT_EQ(VM::stringToULongLong(" +7"), 7u);
  EXPECT_EQ(VM::keyWithId("action_count_key_", 14), "action_count_key_14");
  OwnedText copy(VM::stringToChar("home/play/spot_3.png"));
  EXPECT_STREQ(copy.get(), "home/play/spot_3.png");
}

TEST(CharJoin, JoinsIntoAnOwnedBufferAndCutsLongTextsAtACharacterBoundary) {
  OwnedText key(VM::charJoin("action_count_key_", "14"));
  EXPECT_STREQ(key.get(), "action_count_key_14");

  std::string const exact(255, 'a');
  // 200 + 55 bytes fill the limit of 255 exactly, so nothing is cut.
  OwnedText full(VM::charJoin(exact.substr(0, 200).c_str(), exact.substr(200).c_str()));
  EXPECT_EQ(std::strlen(full.get()), 255u);

  // "あ" is three bytes; 253 + 3 does not fit, so the whole character goes.
  std::string const head(253, 'x');
  OwnedText cut(VM::charJoin(head.c_str(), "あいう"));
  EXPECT_EQ(std::string(cut.get()), head);
  std::string const head2(252, 'x');
  // 252 + 3 is exactly 255: the first character fits whole and the other two go.
  OwnedText cut2(VM::charJoin(head2.c_str(), "あいう"));
  EXPECT_EQ(std::string(cut2.get()), head2 + "あ");
  // Cut inside the first part as well.
  std::string const longer(300, 'y');
  // The first part uses up all 255 bytes, so nothing of the second one remains.
  OwnedText cut3(VM::charJoin(longer.c_str(), "tail"));
  EXPECT_EQ(std::string(cut3.get()), std::string(255, 'y'));
}

// The search goes on behind the inserted text. In "aXa" the first "a" becomes "aa", the search
// resumes at "X", and only the last "a" is still replaced, which gives "aaXaa".
TEST(Replace, ResumesAfterEachInsertedCopy) {
  struct Case {
    char const *text, *from, *to, *result;
  };
  Case const cases[] = {
      {"{id}/{id}", "{id}", "12", "12/12"},
      {"aXa", "a", "aa", "aaXaa"},  // to contains from: no endless loop
      {"none", "{id}", "1", "none"},
      {"{id}", "{id}", "", ""},
  };
  for (Case const& c : cases) EXPECT_EQ(VM::replace(c.text, c.from, c.to), c.result) << c.text;
}

TEST_F(ValueTest, FontFollowsTheDeviceLanguage) {
  struct Case {
    char const *code, *font;
  };
  Case const cases[] = {
      {"zh", "fonts/mplus-1c-heavy.ttf"},      {"zh-Hant", "fonts/mplus-1c-heavy.ttf"},
      {"zh-Hans", "fonts/mplus-1c-heavy.ttf"}, {"ko", "fonts/mplus-1c-heavy.ttf"},
      {"ja", "fonts/GenShinGothic-Bold.ttf"},  {"en", "fonts/GenShinGothic-Bold.ttf"},
      {"es", "fonts/GenShinGothic-Bold.ttf"},
  };
  for (Case const& c : cases) {
    // The language changes between calls, so getSystemFont has to look it up each time; a font
    // remembered from the first row would fail at "ja".
    engine::setPlatformConfig(engine::PlatformConfig{engine::Platform::DESKTOP, c.code, false});
    EXPECT_EQ(VM::getSystemFont(), c.font) << c.code;
  }
}

// The ids 0 and 3 are the neighbours of the two tinted ones and show that the fallback applies on
// both sides.
TEST(OutlineColor, TwoTintsWithZeroAlphaElseOpaqueBlack) {
  EXPECT_EQ(VM::getOutlineColor(1), (engine::Color4B{35, 86, 126, 0}));
  EXPECT_EQ(VM::getOutlineColor(2), (engine::Color4B{81, 81, 81, 0}));
  EXPECT_EQ(VM::getOutlineColor(0), (engine::Color4B{0, 0, 0, 255}));
  EXPECT_EQ(VM::getOutlineColor(3), (engine::Color4B{0, 0, 0, 255}));
}

class LabelTextTest : public ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    // Front and rear pieces differ from each other, so a label that swaps or drops one fails.
    // RANK_2 and RANK_3 are left out on purpose of the rank test, which expects an empty name for
    // them.
    writeStrings("en.lproj",
                 "\"YEN_FRONT\" = \"$\";\n\"YEN_REAR\" = \"G\";\n"
                 "\"YEN_SECOND_FRONT\" = \"+\";\n\"YEN_SECOND_REAR\" = \"/s\";\n"
                 "\"RANK_1\" = \"Bronze\";\n\"RANK_4\" = \"Gold\";\n"
                 "\"PER\" = \"%\";\n\"PLUS\" = \"+\";\n");
  }
};

TEST_F(LabelTextTest, MoneyTextsWrapGroupedNumbersInLocalizedPieces) {
  VM::setActionCount(1, 1234);
  VM::setActionCount(4, 2);
  EXPECT_EQ(VM::getStrActionCount(1), "×1,234");
  EXPECT_EQ(VM::getStrActionCost(4), "$13,224G");
  EXPECT_EQ(VM::getStrActionGetMoney(1), "+1,234/s");
  // 1,234 from action 1 plus 2 × 60 from action 4.
  EXPECT_EQ(VM::getStrMoneyRate(), "+1,354/s");
  VM::setLevel(1500);
  EXPECT_EQ(VM::getStrLevel(), "Lv.1,500");
  // Without a running boost a tap pays the level squared: 1500 × 1500. This text has grouping but
  // no currency pieces.
  EXPECT_EQ(VM::getStrOneTapMoney(), "2,250,000");
  EXPECT_EQ(VM::getStrUpdateLevelPlaySpot(15), "2,500");
  EXPECT_EQ(VM::getStrEngagedPerPlaySpot(10), "80%");
}

TEST_F(LabelTextTest, RankTextsByRank) {
  struct Case {
    int rank;
    char const *name, *power, *nextPower, *level, *cost;
  };
  Case const cases[] = {
      {1, "Bronze", "×1", "×2", "Lv.10", "$2,400G"},
      {2, "", "×2", "×20", "Lv.4,000", "$240,000G"},  // no RANK_2 in the file
      {3, "", "×20", "×200", "Lv.10,000", "$240,000,000G"},
      {4, "Gold", "×200", "-", "-", "-"},
  };
  for (Case const& c : cases) {
    // The second argument of getStrActionPowerRate chooses the current rank (0) or the next one
    // (1), so each row's next power is the power of the row below. Rank 4 has no next rank and
    // shows "-" for power, level and cost.
    VM::setActionRank(2, c.rank);
    EXPECT_EQ(VM::getStrActionRank(2), c.name) << c.rank;
    EXPECT_EQ(VM::getStrActionPowerRate(2, 0), c.power) << c.rank;
    EXPECT_EQ(VM::getStrActionPowerRate(2, 1), c.nextPower) << c.rank;
    EXPECT_EQ(VM::getStrActionRnakupUnlockedLevel(2), c.level) << c.rank;
    EXPECT_EQ(VM::getStrActionRnakupCost(2), c.cost) << c.rank;
  }
  // A rank past the last one gives an empty text, not the "-" of the top rank.
  VM::setActionRank(2, 5);
  EXPECT_EQ(VM::getStrActionPowerRate(2, 1), "");
}

TEST_F(LabelTextTest, CountAndPercentTexts) {
  VM::setValueULongLong("ts_count_key", 2);
  VM::setValueULongLong("of_count_key", 4);
  VM::setValueULongLong("of_used_count_key", 3);
  EXPECT_EQ(VM::getStrTgCount(), "2");
  EXPECT_EQ(VM::getStrOfCount(), "4");
  // The percentage follows the 3 used ones at 20 each, not the 4 still held.
  EXPECT_EQ(VM::getStrOfPlusPer(), "+60%");
  for (int id = 1; id <= 13; ++id) VM::setActionCount(id, 1);
  // 13 of 14 actions are 92.86 %, cut to whole percent and not rounded.
  EXPECT_EQ(VM::getStrActionGetPer(), "92%");

  EXPECT_EQ(VM::getStrRankupCompletedPer(), "0%");
  VM::setActionRank(9, 2);
  EXPECT_EQ(VM::getStrRankupCompletedPer(), "2%");  // 1/42 = 2.38 %
  // Each of the 14 actions has three steps above rank 1, so rank 4 everywhere makes 42 of 42.
  for (int id = 1; id <= VM::kActionCount; ++id) VM::setActionRank(id, 4);
  EXPECT_EQ(VM::getStrRankupCompletedPer(), "100%");

  // The full ranks above clear achievements 30-43.
  VM::setValueULongLong("tap_count_key", 10000);  // 1-4
  VM::setLevel(30000);                            // 5-7
  // 14 from the ranks, 4 from taps and 3 from the level are 21 of 50. The single copies of actions
  // 1 to 13 add nothing yet.
  EXPECT_EQ(VM::getStrClearedAchievementPer(), "42%");
  // From here on the remaining 29 achievements are cleared by the higher level, 100 copies of each
  // action, the five flags and a visit to every spot.
  VM::setLevel(50000);
  for (int id = 1; id <= VM::kActionCount; ++id) VM::setActionCount(id, 100);
  for (char const* flag :
       {"engaged_play_spot_3_key", "engaged_play_spot_13_key", "escaped_play_spot_4_key",
        "escaped_play_spot_8_key", "escaped_play_spot_10_key"}) {
    VM::setValueBool(flag, true);
  }
  for (int spot = 1; spot <= VM::kPlaySpotCount; ++spot) {
    VM::setValueBool(VM::keyWithId("is_went_play_spot_key_", spot).c_str(), true);
  }
  EXPECT_EQ(VM::getStrClearedAchievementPer(), "100%");
  EXPECT_EQ(VM::getStrClearedAchievementCount(), "50/50");
}

}  // namespace
