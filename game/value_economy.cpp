// The constant rule tables and the economy formulas.
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/settings.h"
#include "game/achievement_rules.h"
#include "game/value_manager.h"

// Price of the first copy, at index id - 1; PriceLadder derives the later prices from it. An entry
// must be at least 7, or the ladder's truncated 15% step stops growing: 6 * 1.15 = 6.9 falls back
// to 6 and its loop would never end.
const unsigned long long ValueManager::ActionStatus::COST[kActionCount] = {
    15ULL,          240ULL,          1600ULL,          10000ULL,          72000ULL,
    400000ULL,      2000000ULL,      12800000ULL,      108000000ULL,      1200000000ULL,
    16000000000ULL, 320000000000ULL, 7200000000000ULL, 180000000000000ULL};

// Yen a second from one copy at rank 1, before the getOfRate factor.
const unsigned long long ValueManager::ActionStatus::DEFAULT_MONEY[kActionCount] = {
    1ULL,     10ULL,     20ULL,      60ULL,      220ULL,       800ULL,        3000ULL,
    15000ULL, 108000ULL, 1000000ULL, 9600000ULL, 128000000ULL, 1440000000ULL, 12000000000ULL};

// Hero levels for the rank-ups, three per action: leaving rank 1, 2 and 3. Action 2 at rank 2
// reads index (2 - 1) * 3 + (2 - 1) = 4, which is 4000.
const int ValueManager::ActionPowerupItem::UNLOKED_LEVEL[kActionCount * 3] = {
    3,     2000,  5000,   // 1
    10,    4000,  10000,  // 2
    60,    6000,  15000,  // 3
    800,   8000,  20000,  // 4
    1000,  10000, 25000,  // 5
    1200,  12000, 30000,  // 6
    1400,  14000, 35000,  // 7
    1600,  16000, 40000,  // 8
    1800,  18000, 45000,  // 9
    2000,  20000, 50000,  // 10
    2200,  24000, 55000,  // 11
    2400,  28000, 60000,  // 12
    2600,  32000, 65000,  // 13
    35000, 65000, 95000,  // 14
};

// Laid out like UNLOKED_LEVEL and read with the same index, so the two tables must change
// together.
const unsigned long long ValueManager::ActionPowerupItem::COST[kActionCount * 3] = {
    150ULL,
    15000ULL,
    15000000ULL,  // 1
    2400ULL,
    240000ULL,
    240000000ULL,  // 2
    16000ULL,
    1600000ULL,
    1600000000ULL,  // 3
    100000ULL,
    10000000ULL,
    10000000000ULL,  // 4
    720000ULL,
    72000000ULL,
    72000000000ULL,  // 5
    40000000ULL,
    4000000000ULL,
    4000000000000ULL,  // 6
    20000000ULL,
    2000000000ULL,
    2000000000000ULL,  // 7
    128000000ULL,
    12800000000ULL,
    12800000000000ULL,  // 8
    1080000000ULL,
    108000000000ULL,
    108000000000000ULL,  // 9
    12000000000ULL,
    1200000000000ULL,
    1200000000000000ULL,  // 10
    160000000000ULL,
    16000000000000ULL,
    2400000000000000ULL,  // 11
    3200000000000ULL,
    320000000000000ULL,
    16000000000000000ULL,  // 12
    72000000000000ULL,
    7200000000000000ULL,
    180000000000000000ULL,  // 13
    600000000000000ULL,
    30000000000000000ULL,
    1200000000000000000ULL,  // 14
};

const int ValueManager::PlaySpot::ENGAGED_PER[kPlaySpotCount] = {0,  5,  20, 60, 5,  10, 12, 70,
                                                                 15, 80, 5,  10, 12, 15, 10};
const int ValueManager::PlaySpot::UPDATE_LEVEL[kPlaySpotCount] = {
    1, 2, 3, 10, 5, 7, 10, 100, 50, 1000, 200, 400, 700, 1000, 2500};
// Only spot 1 is listed; the remaining entries are zero-filled to false.
const bool ValueManager::PlaySpot::ISUNLOCKED[kPlaySpotCount] = {true};

// Same order as kRules in achievement_rules.cpp: id 43, the full rank of action 14, pays entry 42,
// which is 10000. Moving a row in one table means moving it in the other.
const int ValueManager::Achievement::UPDATE_LEVEL[kAchievementCount] = {
    50,   100,  3000,  5000, 500,  1000, 3000, 5000, 100,  100,   // 1-10
    100,  100,  100,   100,  100,  100,  100,  100,  100,  100,   // 11-20
    100,  100,  500,   500,  1000, 1000, 2000, 3000, 5000, 200,   // 21-30
    200,  200,  200,   200,  200,  200,  1000, 1000, 2000, 2000,  // 31-40
    3000, 5000, 10000, 200,  200,  50,   100,  500,  500,  1000,  // 41-50
};

namespace {

constexpr unsigned long long kMaxU64 = std::numeric_limits<unsigned long long>::max();

// Prices of one action after 0, 1, 2, ... copies, each step truncated, until
// the price saturates at 2^64 - 1 (every later price saturates too: 2^64 - 1
// reads back as 2^64 in double). Built once, so a price is one lookup however
// many copies are owned.
struct PriceLadder {
  // Entry n is the price with n copies already owned. The saturated price itself is not stored.
  std::array<std::vector<unsigned long long>, ValueManager::kActionCount> prices;

  PriceLadder() {
    for (int i = 0; i < ValueManager::kActionCount; ++i) {
      unsigned long long p = ValueManager::ActionStatus::COST[i];
      auto& list = prices[static_cast<std::size_t>(i)];
      while (p != kMaxU64) {
        list.push_back(p);
        // Truncating at each step is part of the price: action 1 runs 15, 17, 19, 21, while 15 *
        // 1.15^3 truncated once would give 22. A closed formula would therefore change prices.
        p = ValueManager::doubleToULongLong(static_cast<double>(p) * 1.15);
      }
    }
  }
};

// Built at the first call and shared from then on; the language runs this initialisation once even
// if threads race to it.
PriceLadder const& priceLadder() {
  static PriceLadder const ladder;
  return ladder;
}

}  // namespace

// Price of the next copy: with 2 copies of action 1 it is list[2] = 19. A count past the end of
// the list means the price has saturated. The id must be 1 to kActionCount, as in the other
// lookups by id here, since it is not checked.
unsigned long long ValueManager::getActionCost(int id) {
  auto const& list = priceLadder().prices[static_cast<std::size_t>(id - 1)];
  unsigned long long const n = getActionCount(id);
  return n < list.size() ? list[n] : kMaxU64;
}

unsigned long long ValueManager::getActionDefaultMoney(int id) {
  return ActionStatus::DEFAULT_MONEY[id - 1];
}

// Yen a second from all copies of one action, 0 when none is owned. 20 copies of action 3 at rank
// 3 give 20 * 20 * 20 = 8000.
unsigned long long ValueManager::getActionGetMoney(int id) {
  // Stops at 2^64 - 1: a wrapped product would show a small income. The power
  // rate is at least 1, so a saturated first product stays saturated.
  return timesSaturated(timesSaturated(getActionDefaultMoney(id), getActionCount(id)),
                        static_cast<unsigned long long>(getActionPowerRate(id, 0)));
}

// A non-zero next asks for the rate one rank higher. Each value is the whole multiplier for that
// rank, not a factor on top of the previous one: going from rank 3 to 4 replaces 20 with 200.
int ValueManager::getActionPowerRate(int id, int next) {
  int const rank = getActionRank(id) + (next != 0 ? 1 : 0);
  switch (rank) {
    case 2:
      return 2;
    case 3:
      return 20;
    case 4:
      return 200;
    default:
      return 1;
  }
}

namespace {

// The rank-up tables hold ranks 1 to 3; any other rank has no rank-up.
bool hasRankup(int rank) { return rank >= 1 && rank < ValueManager::kMaxRank; }

}  // namespace

// 0 means that no rank-up exists at this rank, not that any level will do, so callers have to tell
// the two apart.
int ValueManager::getActionRnakupUnlockedLevel(int id) {
  int const rank = getActionRank(id);
  if (!hasRankup(rank)) return 0;
  return ActionPowerupItem::UNLOKED_LEVEL[(id - 1) * 3 + (rank - 1)];
}

// 0 here also means no rank-up, not a free one. The last entry, index 41, belongs to action 14 at
// rank 3.
unsigned long long ValueManager::getActionRnakupCost(int id) {
  int const rank = getActionRank(id);
  if (!hasRankup(rank)) return 0;
  return ActionPowerupItem::COST[(id - 1) * 3 + (rank - 1)];
}

unsigned long long ValueManager::getMoneyRate() {
  unsigned long long sum = 0;
  for (int id = 1; id <= kActionCount; ++id) sum = plusSaturated(sum, getActionGetMoney(id));
  // The factor is applied once to the sum, then truncated: 101 yen at 1.2 gives 121. Going through
  // double keeps about 53 bits, so very large rates lose their lowest digits.
  return doubleToULongLong(static_cast<double>(sum) * getOfRate());
}

// Each use adds 20% of the base and does not compound: 5 uses give 2.0, not 1.2^5.
double ValueManager::getOfRate() { return 1.0 + 0.2 * static_cast<double>(getOfUsedCount()); }

// Level squared, tripled while the boost runs: level 10 earns 100 or 300. This getter also writes,
// refreshing the stored seconds left of the boost at each call.
unsigned long long ValueManager::getOneTapMoney() {
  auto& store = engine::Settings::getInstance();
  unsigned long long factor = 1;
  // 0 means no boost was started; the stored time left is then not touched.
  if (store.getIntegerForKey("use_tg_time_key", 0) != 0) {
    std::int64_t const d = secondsSinceMoment("use_tg_time_key");
    // The last second counts, as in isTgTime: at exactly kTgBoostSeconds the tap still triples,
    // with 0 seconds left stored.
    if (d > kTgBoostSeconds) {
      store.setIntegerForKey("tg_time_left_key", 0);
    } else {
      store.setIntegerForKey("tg_time_left_key", static_cast<int>(kTgBoostSeconds - d));
      factor = 3;
    }
  }
  unsigned long long const level = getLevel();
  return level * level * factor;
}

int ValueManager::getActionGetPer() {
  int owned = 0;
  for (int id = 1; id <= kActionCount; ++id) owned += isGetAction(id) ? 1 : 0;
  return static_cast<int>(static_cast<double>(owned) / kActionCount * 100.0);
}

// The highest owned id, not how many are owned: owning actions 1 and 5 gives 5. The 0 for none is
// not a valid id for the table lookups.
int ValueManager::getMaximumActionID() {
  for (int id = kActionCount; id >= 1; --id) {
    if (isGetAction(id)) return id;
  }
  return 0;
}

int ValueManager::getUpdateLevelPlaySpot(int id) { return PlaySpot::UPDATE_LEVEL[id - 1]; }

int ValueManager::getEngagedPerPlaySpot(int id) { return PlaySpot::ENGAGED_PER[id - 1]; }

int ValueManager::getAchievementUpdateLevel(int id) { return Achievement::UPDATE_LEVEL[id - 1]; }

// Evaluates each rule again at every call, so the count follows the saved state and can fall if
// that state does.
int ValueManager::getClearedAchievementCount() {
  int cleared = 0;
  for (int id = 1; id <= kAchievementCount; ++id) {
    cleared += achievement_rules::isCleared(id) ? 1 : 0;
  }
  return cleared;
}

bool ValueManager::isWentAllPlaySpot() {
  for (int id = 1; id <= kPlaySpotCount; ++id) {
    // Achievement 49 reads a flag with this same prefix, so renaming the key here would separate
    // the two. The temporary string lives until the call returns, which keeps the pointer valid.
    if (!getValueBool(keyWithId("is_went_play_spot_key_", id).c_str())) return false;
  }
  return true;
}
