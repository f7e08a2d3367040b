// The fifty rules against a transcription of the design's table written out
// here on its own, one test case per row, so a broken row fails alone.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenes/achievement/achievement_fixture.h"

namespace achievement_testing {
namespace {

// The kind of saved value a row depends on. It decides which Row fields carry meaning and how
// setSubject writes the save.
enum What { Taps, Level, Count, Rank, Flag, AllSpots };
constexpr int kAlways = 0;
constexpr int kAllActions = -1;

// Fields that a row's kind does not use hold 0 or nullptr.
struct Row {
  What what;
  int action;                    // Count, Rank
  // Has to be at least 1 for the kinds that use it, because setSubject subtracts one to get the
  // value just below.
  unsigned long long threshold;  // Taps, Level, Count, Rank
  const char* flag;              // Flag
  int unlock;                    // action owned, kAlways or kAllActions
  // Levels gained by claiming the row, compared with getAchievementUpdateLevel.
  int reward;
};

// Id n is kTable[n - 1].
const Row kTable[50] = {
    {Taps, 0, 3000, nullptr, kAlways, 50},
    {Taps, 0, 5000, nullptr, kAlways, 100},
    {Taps, 0, 7500, nullptr, kAlways, 3000},
    {Taps, 0, 10000, nullptr, kAlways, 5000},
    {Level, 0, 5000, nullptr, kAlways, 500},
    {Level, 0, 10000, nullptr, kAlways, 1000},
    {Level, 0, 30000, nullptr, kAlways, 3000},
    {Level, 0, 50000, nullptr, kAlways, 5000},
    {Count, 8, 20, nullptr, 8, 100},
    {Count, 9, 20, nullptr, 9, 100},
    {Count, 10, 20, nullptr, 10, 100},
    {Count, 11, 20, nullptr, 11, 100},
    {Count, 12, 20, nullptr, 12, 100},
    {Count, 13, 20, nullptr, 13, 100},
    {Count, 14, 20, nullptr, 14, 100},
    {Count, 1, 100, nullptr, 1, 100},
    {Count, 2, 100, nullptr, 2, 100},
    {Count, 3, 100, nullptr, 3, 100},
    {Count, 4, 100, nullptr, 4, 100},
    {Count, 5, 100, nullptr, 5, 100},
    {Count, 6, 100, nullptr, 6, 100},
    {Count, 7, 100, nullptr, 7, 100},
    {Count, 8, 90, nullptr, 8, 500},
    {Count, 9, 80, nullptr, 9, 500},
    {Count, 10, 70, nullptr, 10, 1000},
    {Count, 11, 60, nullptr, 11, 1000},
    {Count, 12, 50, nullptr, 12, 2000},
    {Count, 13, 50, nullptr, 13, 3000},
    {Count, 14, 40, nullptr, 14, 5000},
    {Rank, 1, 4, nullptr, 1, 200},
    {Rank, 2, 4, nullptr, 2, 200},
    {Rank, 3, 4, nullptr, 3, 200},
    {Rank, 4, 4, nullptr, 4, 200},
    {Rank, 5, 4, nullptr, 5, 200},
    {Rank, 6, 4, nullptr, 6, 200},
    {Rank, 7, 4, nullptr, 7, 200},
    {Rank, 8, 4, nullptr, 8, 1000},
    {Rank, 9, 4, nullptr, 9, 1000},
    {Rank, 10, 4, nullptr, 10, 2000},
    {Rank, 11, 4, nullptr, 11, 2000},
    {Rank, 12, 4, nullptr, 12, 3000},
    {Rank, 13, 4, nullptr, 13, 5000},
    {Rank, 14, 4, nullptr, 14, 10000},
    {Flag, 0, 0, "engaged_play_spot_3_key", 2, 200},
    {Flag, 0, 0, "engaged_play_spot_13_key", 12, 200},
    {Flag, 0, 0, "escaped_play_spot_4_key", 3, 50},
    {Flag, 0, 0, "escaped_play_spot_8_key", 7, 100},
    {Flag, 0, 0, "escaped_play_spot_10_key", 9, 500},
    {Flag, 0, 0, "is_went_play_spot_key_15", 14, 500},
    {AllSpots, 0, 0, nullptr, kAllActions, 1000},
};

class AchievementRowTest : public AchievementFixture, public ::testing::WithParamInterface<int> {
 protected:
  // Puts the row's subject one step below its threshold (below = true) or at it.
  void setSubject(const Row& row, bool below) {
    // Flag and AllSpots rows have threshold 0, where the unsigned subtraction wraps to the largest
    // value. That is harmless, as those two cases never read v.
    const unsigned long long v = below ? row.threshold - 1 : row.threshold;
    switch (row.what) {
      case Taps:
        VM::setValueULongLong("tap_count_key", v);
        break;
      case Level:
        VM::setLevel(v);
        break;
      case Count:
        VM::setActionCount(row.action, v);
        break;
      case Rank:
        // One copy is owned on both calls, so only the rank differs between them: 3 below the
        // threshold, 4 at it.
        VM::setActionCount(row.action, 1);
        VM::setActionRank(row.action, static_cast<int>(v));
        break;
      case Flag:
        setFlag(row.flag, !below);
        break;
      case AllSpots:
        // visitSpots only sets flags and never clears them, so the call with below = true has to
        // come first. The second call then adds the last missing spot.
        visitSpots(below ? VM::kPlaySpotCount - 1 : VM::kPlaySpotCount);
        break;
    }
  }
};

// The cleared checks come before the ownership loop because that loop overwrites the action counts
// setSubject stored. A Count row such as 9 would fall from 20 copies to 0.
TEST_P(AchievementRowTest, ClearsAtItsThresholdUnlocksWithItsActionAndRewards) {
  const int id = GetParam();
  const Row& row = kTable[id - 1];

  EXPECT_FALSE(AchievementScene::isClearedArchive(id)) << "fresh save";
  setSubject(row, true);
  EXPECT_FALSE(AchievementScene::isClearedArchive(id)) << "one below the threshold";
  setSubject(row, false);
  EXPECT_TRUE(AchievementScene::isClearedArchive(id)) << "at the threshold";

  // Unlocking looks only at ownership: every other action owned is not enough.
  for (int action = 1; action <= VM::kActionCount; ++action) {
    // For row 9 this leaves action 8 at zero copies and gives the others one. kAlways (0) and
    // kAllActions (-1) match no action, so for those rows every action is owned after the loop.
    VM::setActionCount(action, action == row.unlock ? 0 : 1);
  }
  // The loop left everything owned for the all-actions row, so one action is taken away to make
  // the set incomplete.
  if (row.unlock == kAllActions) VM::setActionCount(14, 0);
  // Only the rows without a condition may be unlocked here, since each other row now lacks an
  // action it needs.
  EXPECT_EQ(AchievementScene::isUnlockedArchive(id), row.unlock == kAlways);
  ownEveryAction();
  EXPECT_TRUE(AchievementScene::isUnlockedArchive(id));

  EXPECT_EQ(VM::getAchievementUpdateLevel(id), row.reward);
}

// Range excludes its end, so this runs ids 1 to 50, named Id1 to Id50.
INSTANTIATE_TEST_SUITE_P(Ids, AchievementRowTest, ::testing::Range(1, 51),
                         [](const auto& info) { return "Id" + std::to_string(info.param); });

using AchievementRulesTest = AchievementFixture;

// Everything is cleared first, so a false result can come only from the id and not from an unmet
// rule. The ids 0 and 51 sit directly outside the two ends of the table.
TEST_F(AchievementRulesTest, IdsOutsideTheTableAreNeitherClearedNorUnlocked) {
  clearEverything();
  for (int id : {0, -1, 51, 1000}) {
    EXPECT_FALSE(AchievementScene::isClearedArchive(id)) << id;
    EXPECT_FALSE(AchievementScene::isUnlockedArchive(id)) << id;
  }
}

TEST_F(AchievementRulesTest, CountingAndClaimedFlagsReadTheSavedState) {
  EXPECT_EQ(VM::getClearedAchievementCount(), 0);
  // Rank 3 (two rank-ups) clears none of 30-43, and twenty copies of action 1
  // do not clear 9, which is about action 8.
  for (int id = 1; id <= VM::kActionCount; ++id) {
    VM::setActionCount(id, 1);
    VM::setActionRank(id, 3);
  }
  // Twenty copies also stay below the 100 that row 16 asks of action 1, so the count must remain
  // zero.
  VM::setActionCount(1, 20);
  EXPECT_EQ(VM::getClearedAchievementCount(), 0);
  EXPECT_FALSE(AchievementScene::isClearedArchive(9));
  VM::setActionCount(8, 20);
  EXPECT_TRUE(AchievementScene::isClearedArchive(9));

  clearEverything();
  EXPECT_EQ(VM::getClearedAchievementCount(), 50);

  // Still false although every achievement is cleared: claiming has its own saved flag for each id
  // and does not follow from clearing.
  EXPECT_FALSE(AchievementScene::isGotRewardArchive(7));
  setFlag("is_get_achievement_key_7");
  EXPECT_TRUE(AchievementScene::isGotRewardArchive(7));
  // Claiming 7 must not affect another id.
  EXPECT_FALSE(AchievementScene::isGotRewardArchive(50));
  setFlag("is_get_achievement_key_50");
  EXPECT_TRUE(AchievementScene::isGotRewardArchive(50));
}

}  // namespace
}  // namespace achievement_testing
