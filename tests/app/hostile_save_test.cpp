// Saves a player edited by hand (or a damaged write left behind), launched
// through the real application and played on the screen that shows the value:
// nothing crashes, every figure reads in its range, and nothing a screen shows
// is negative or wrapped.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/headless.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "tests/app/launch_fixture.h"
#include "tests/support/action_rows.h"

namespace {

constexpr float kFieldX = 160, kFieldY = 450;  // on the field, away from the heroine
// 2^64 - 1, the largest unsigned 64-bit value. The same bits read as a signed number are -1, so it
// tests both the upper limit and a sign mix-up.
const std::string kMaxText = "18446744073709551615";

// Figures are the English texts the fixture runs with.
// Where the value shows: the screen a player opens to see it.
enum class Road { kHome, kActionMenu, kRankup, kRankupDo, kBuy, kTg, kOf, kPlayMenu, kTapField };

// One damaged save and what must come of it. The test writes texts and ints before the launch,
// walks the road, then checks shown and after. An empty list checks nothing, so a row names just
// the figures it is about.
struct HostileSave {
  const char* name;
  // Raw text, because the damage includes forms an unsigned setter cannot express, such as "-1" or
  // " -5" with a leading blank.
  std::vector<std::pair<const char*, std::string>> texts;  // as `save-set KEY string` writes
  // For keys kept as integers, here the moments that stamina recovery and the boost are measured
  // from.
  std::vector<std::pair<const char*, int>> ints;
  Road road;
  // An entry ending in ".png" is looked for among the pictures of visible nodes, any other entry
  // among the label texts.
  std::vector<std::string> shown;                          // texts on screen after the road
  // Compared as exact text. Some values are rewritten in range, as rank "12" becoming "4"; others
  // keep the damaged text and are limited when read, as ts_count_key staying "-1" while the screen
  // shows 0. A row pins down which of the two applies.
  std::vector<std::pair<const char*, std::string>> after;  // stored texts after the road
};

// GoogleTest finds this by its name and argument type, and prints the row's name in place of the
// bytes of the struct.
void PrintTo(const HostileSave& c, std::ostream* os) { *os << c.name; }

class HostileSaveTest : public app_testing::LaunchFixture,
                        public ::testing::WithParamInterface<HostileSave> {
 protected:
  // The two frames let the tapped screen or dialog come up before the next tap of a road is aimed
  // at it.
  void tap(float x, float y) {
    driver().tap(x, y);
    driver().stepFrames(2);
  }
  void tap(engine::Vec2 at) { tap(at.x, at.y); }
  // Opens the actions tab and then the row of action 1, which the rank-up and buy roads both start
  // from.
  void openAction1() {
    tap(43, 30);
    tap(testing_support::actionRowCentre(1));
  }
  // Expects the home screen to be up, since the coordinates are those of its tabs and buttons. A
  // new Road value needs a case here, or the test would check the home screen without any tap.
  void play(Road road) {
    switch (road) {
      case Road::kHome:
        break;
      case Road::kActionMenu:
        tap(43, 30);
        break;
      case Road::kRankup:
        openAction1();
        tap(160, 111);
        break;
      case Road::kRankupDo:
        openAction1();
        tap(160, 111);
        // Confirms in the dialog the previous tap opened. With 1000 yen, level 10 and a stored
        // rank of -1, the rank is taken as 1 and goes up to 2.
        tap(216, 300);
        break;
      case Road::kBuy:
        openAction1();
        // Same row as the rank-up, but the button to its right.
        tap(256, 111);
        break;
      case Road::kTg:
        tap(290, 150);
        break;
      case Road::kOf:
        tap(290, 194);
        break;
      case Road::kPlayMenu:
        tap(121, 30);
        break;
      case Road::kTapField:
        tap(kFieldX, kFieldY);
        break;
    }
    driver().advance(1.1);  // a money tick, a stamina tick and the label refreshes
  }
  // Every visible label: no minus sign before a digit, no "+-".
  void expectNothingNegative() {
    for (const engine::LabelInfo& label : driver().visibleLabels()) {
      const std::string& t = label.text;
      // Written as i + 1 < size because size() - 1 would wrap on an empty label. A hyphen directly
      // before any digit counts, so "¥-5" fails, and so would a harmless text like "1-2".
      for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        const bool minusDigit = t[i] == '-' && t[i + 1] >= '0' && t[i + 1] <= '9';
        EXPECT_FALSE(minusDigit) << '"' << t << "\" at " << label.position.x << ","
                                 << label.position.y;
      }
      // Catches a plus sign joined to a minus even when something other than a digit follows.
      EXPECT_EQ(t.find("+-"), std::string::npos) << t;
    }
  }
  // For the failure message: it shows what was on screen in place of the expected text.
  std::string labelList() {
    std::string all;
    for (const engine::LabelInfo& label : driver().visibleLabels()) all += " [" + label.text + "]";
    return all;
  }
  static std::vector<std::string> visiblePictures() {
    std::vector<std::string> paths;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
      // Returning here skips the children too: a visible child of a hidden parent is not drawn and
      // must not count as shown.
      if (!node->isVisible()) return;
      paths.push_back(picturePath(node));
      for (engine::Node* child : node->getChildren()) walk(child);
    };
    // Starts at the running scene, so dialogs and panels are found as long as they hang below it.
    walk(engine::Director::getInstance().getRunningScene());
    return paths;
  }
  static bool showsPicture(const std::string& path) {
    for (const std::string& p : visiblePictures()) {
      if (p == path) return true;
    }
    return false;
  }
};

TEST_P(HostileSaveTest, ReadsInRangeOnTheScreenThatShowsIt) {
  const HostileSave& c = GetParam();
  // Set to the fixture's start time so that the launch has no time away to pay on top of a row's
  // money. It comes before the row's own values, which could therefore replace it.
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
  // All values are in the store before the launch, so the game meets them as it would a save left
  // from an earlier run.
  for (const auto& [key, text] : c.texts) store().setStringForKey(key, text);
  for (const auto& [key, value] : c.ints) store().setIntegerForKey(key, value);
  // Stops the test here if home did not come up, as the taps that follow would land on nothing.
  ASSERT_NE(launchToHome(), nullptr);
  driver().stepFrames(2);
  play(c.road);
  for (const std::string& text : c.shown) {
    // The length test comes first because size() - 4 wraps for a short text such as "0", and
    // compare throws when its start lies past the end.
    if (text.size() > 4 && text.compare(text.size() - 4, 4, ".png") == 0) {
      EXPECT_TRUE(showsPicture(text)) << text;
    } else {
      EXPECT_TRUE(driver().hasText(text)) << text << " not among:" << labelList();
    }
  }
  // Read after the road and its ticks, so a value that play itself writes back is covered as well.
  // A missing key reads "<absent>" and fails with a clear message.
  for (const auto& [key, text] : c.after) {
    EXPECT_EQ(store().getStringForKey(key, "<absent>"), text) << key;
  }
  // Applied to whichever screen the road ended on, for every row, including those whose lists are
  // empty.
  expectNothingNegative();
}

// How some figures come about: ranks are held to 1 to 4, so 12 gives 4 and -2^31 gives 1. Counts
// stop at 2^31 - 1 = 2,147,483,647, and action 1 earns one yen a copy, hence the same figure as
// income. The used count stops at 50, at 20% each: 51 still shows +1000%, and 10 copies then earn
// 10 + 10 × 10 = 110 a second. The boost moment is written as -2147483647 - 1 because 2147483648
// does not fit an int, so its negative cannot be written directly as one.
INSTANTIATE_TEST_SUITE_P(
    Saves, HostileSaveTest,
    ::testing::Values(
        // A rank indexes the rank-up tables: far out, it crashed the dialog.
        HostileSave{"RankABillion",
                    {{"action_count_key_1", "5"}, {"action_rank_key_1", "1000000000"}},
                    {},
                    Road::kRankup,
                    {"×200"},
                    {{"action_rank_key_1", "4"}}},
        HostileSave{"RankTwoTo31",
                    {{"action_count_key_1", "5"}, {"action_rank_key_1", "2147483648"}},
                    {},
                    Road::kRankup,
                    {"×200"},
                    {{"action_rank_key_1", "4"}}},
        HostileSave{"RankTwoTo64MinusOne",
                    {{"action_count_key_1", "5"}, {"action_rank_key_1", kMaxText}},
                    {},
                    Road::kRankup,
                    {"×200"},
                    {{"action_rank_key_1", "4"}}},
        HostileSave{"RankMinusTwoTo31",
                    {{"action_count_key_1", "5"}, {"action_rank_key_1", "-2147483648"}},
                    {},
                    Road::kRankup,
                    {"Lv.3", "¥150"},
                    {{"action_rank_key_1", "1"}}},
        // Ranks just past the top showed the next action's figures.
        HostileSave{"RankFive",
                    {{"action_count_key_1", "5"}, {"action_rank_key_1", "5"}},
                    {},
                    Road::kRankup,
                    {"×200"},
                    {{"action_rank_key_1", "4"}}},
        HostileSave{"RankTwelve",
                    {{"action_count_key_1", "5"}, {"action_rank_key_1", "12"}},
                    {},
                    Road::kRankup,
                    {"×200"},
                    {{"action_rank_key_1", "4"}}},
        // Rank -1 charged a price from before the tables: now rank 1's 150.
        HostileSave{"RankMinusOneRanksUpAtItsOwnPrice",
                    {{"action_count_key_1", "5"},
                     {"action_rank_key_1", "-1"},
                     {"hero_level_key", "10"},
                     {"current_money_key", "1000"}},
                    {},
                    Road::kRankupDo,
                    {"×20"},
                    {{"action_rank_key_1", "2"}}},
        // strtoull read a minus sign as a wrap: a full purse from "-1".
        HostileSave{"NegativeMoney",
                    {{"current_money_key", "-1"}, {"total_money_key", " -5"}},
                    {},
                    Road::kHome,
                    {"¥0"},
                    {{"current_money_key", "0"}, {"total_money_key", "0"}}},
        // Stamina above 3 named a tab picture that does not exist.
        HostileSave{"StaminaFour",
                    {{"play_spot_stamina_key", "4"}},
                    {},
                    Road::kPlayMenu,
                    {"tab/tab_play_3.png", "home/menu/view_play_3.png"},
                    {{"play_spot_stamina_key", "4"}}},
        HostileSave{"StaminaSevenLongSinceTheLastDate",
                    {{"play_spot_stamina_key", "7"}},
                    {{"play_spot_time_key", 1'600'000'000}},
                    Road::kHome,
                    {"tab/tab_play_3.png"},
                    {}},
        HostileSave{"StaminaMinusOneRecovers",
                    {{"play_spot_stamina_key", "-1"}},
                    {{"play_spot_time_key", 1'700'000'000 - 1201}},
                    Road::kHome,
                    {"tab/tab_play_1.png"},
                    {{"play_spot_stamina_key", "1"}}},
        // Counts at and beyond the top of their range.
        HostileSave{"CountAtTheTopBuysNoMore",
                    {{"action_count_key_1", "2147483647"}, {"current_money_key", kMaxText}},
                    {},
                    Road::kBuy,
                    {"×2,147,483,647"},
                    {{"action_count_key_1", "2147483647"}, {"current_money_key", kMaxText}}},
        HostileSave{"CountBeyondTheTopReadsTheTop",
                    {{"action_count_key_1", kMaxText}},
                    {},
                    Road::kActionMenu,
                    {"¥2,147,483,647/s"},
                    {{"action_count_key_1", kMaxText}}},
        HostileSave{"BuyingBeyondTheTopBuysNoMore",
                    {{"action_count_key_1", kMaxText}, {"current_money_key", kMaxText}},
                    {},
                    Road::kBuy,
                    {"×2,147,483,647"},
                    {{"action_count_key_1", kMaxText}, {"current_money_key", kMaxText}}},
        HostileSave{"IncomeStopsAtTheTop",
                    {{"action_count_key_14", "2147483647"}, {"action_rank_key_14", "4"}},
                    {},
                    Road::kHome,
                    {"¥18,446,744,073,709,551,615/s"},
                    {}},
        // Item counts: -1 held made boosts unlimited, 10^12 read negative.
        HostileSave{
            "TgMinusOne", {{"ts_count_key", "-1"}}, {}, Road::kTg, {"0"}, {{"ts_count_key", "-1"}}},
        HostileSave{
            "TgATrillion", {{"ts_count_key", "1000000000000"}}, {}, Road::kTg, {"2147483647"}, {}},
        HostileSave{"TgSignExtendedMinusOne",
                    {{"ts_count_key", kMaxText}},
                    {},
                    Road::kTg,
                    {"0"},
                    {{"ts_count_key", kMaxText}}},
        HostileSave{"OfHeldMinusOne", {{"of_count_key", "-1"}}, {}, Road::kOf, {"0"}, {}},
        HostileSave{
            "OfHeldBeyondTheTop", {{"of_count_key", kMaxText}}, {}, Road::kOf, {"2147483647"}, {}},
        // Of used past 50 cut the income and showed "+-20%".
        HostileSave{"OfUsedBeyondTheTop",
                    {{"of_used_count_key", kMaxText}, {"action_count_key_1", "10"}},
                    {},
                    Road::kHome,
                    {"+1000%", "¥110/s"},
                    {}},
        HostileSave{"OfUsedMinusOne",
                    {{"of_used_count_key", "-1"}, {"action_count_key_1", "10"}},
                    {},
                    Road::kHome,
                    {"+0%", "¥10/s"},
                    {}},
        HostileSave{
            "OfUsedFiftyOne", {{"of_used_count_key", "51"}}, {}, Road::kHome, {"+1000%"}, {}},
        // A boost moment far ahead of the clock was a free boost.
        HostileSave{"BoostMomentMinusTwoTo31",
                    {{"current_money_key", "0"}},
                    {{"use_tg_time_key", -2147483647 - 1}},
                    Road::kTapField,
                    {"¥1"},
                    {}},
        HostileSave{"LevelATrillion",
                    {{"hero_level_key", "1000000000000"}},
                    {},
                    Road::kHome,
                    {"Lv.999,999"},
                    {{"hero_level_key", "999999"}}},
        // 2^64 - 1 read as -1 (level 1) while 10^12 read as the top.
        HostileSave{"LevelTwoTo64MinusOne",
                    {{"hero_level_key", kMaxText}},
                    {},
                    Road::kHome,
                    {"Lv.999,999"},
                    {{"hero_level_key", "999999"}}},
        HostileSave{"LevelMinusOne",
                    {{"hero_level_key", "-1"}},
                    {},
                    Road::kHome,
                    {"Lv.1"},
                    {{"hero_level_key", "1"}}}));

}  // namespace
