// Store accessors and the in-memory mirror of counts, ranks and hero level.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "engine/settings.h"
#include "game/value_manager.h"

// Slot id - 1 holds the count of action id, so ids run from 1 to kActionCount; the accessors do no
// range check, and id 0 would read before the array.
unsigned long long ValueManager::ActionStatus::COUNT[kActionCount] = {};
// Ranks start at 1, not 0. The list has to grow with kActionCount, because entries without an
// initialiser would start at 0.
int ValueManager::ActionStatus::RANK[kActionCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
unsigned long long ValueManager::HeroStatus::LEVEL[1] = {1};

bool ValueManager::getValueBool(char const* key) {
  return engine::Settings::getInstance().getBoolForKey(key, false);
}

void ValueManager::setValueBool(char const* key, bool value) {
  engine::Settings::getInstance().setBoolForKey(key, value);
}

unsigned long long ValueManager::getValueULongLong(char const* key) {
  return stringToULongLong(engine::Settings::getInstance().getStringForKey(key, ""));
}

void ValueManager::setValueULongLong(char const* key, unsigned long long value) {
  // Stored as decimal text, which getValueULongLong parses back, so the full 64-bit range
  // survives.
  engine::Settings::getInstance().setStringForKey(key, uLongLongToString(value));
}

unsigned long long ValueManager::addValueULongLongSaturated(char const* key,
                                                            unsigned long long add) {
  // Read, add and write back; at the top of the range the stored value stays at the maximum
  // instead of wrapping.
  unsigned long long const value = plusSaturated(getValueULongLong(key), add);
  setValueULongLong(key, value);
  return value;
}

unsigned long long ValueManager::getValueInRange(char const* key, unsigned long long low,
                                                 unsigned long long high) {
  return std::clamp(getValueULongLong(key), low, high);
}

unsigned long long ValueManager::getActionCount(int id) { return ActionStatus::COUNT[id - 1]; }

// Changes the in-memory copy alone. A caller that wants the count kept must also write
// "action_count_key_" plus the id, or the next loadStatus brings back the old value.
void ValueManager::setActionCount(int id, unsigned long long count) {
  ActionStatus::COUNT[id - 1] = count;
}

bool ValueManager::isGetAction(int id) { return getActionCount(id) != 0; }

int ValueManager::getActionRank(int id) { return ActionStatus::RANK[id - 1]; }

void ValueManager::setActionRank(int id, int rank) { ActionStatus::RANK[id - 1] = rank; }

unsigned long long ValueManager::getLevel() { return HeroStatus::LEVEL[0]; }

void ValueManager::setLevel(unsigned long long level) { HeroStatus::LEVEL[0] = level; }

void ValueManager::loadStatus() {
  for (int id = 1; id <= kActionCount; ++id) {
    setActionCount(id,
                   getValueInRange(keyWithId("action_count_key_", id).c_str(), 0, kMaxItemCount));
  }
  // The loader writes ranks and the level back anyway (0 becomes 1), so a value
  // out of range is repaired in the store too; every table lookup relies on it.
  for (int id = 1; id <= kActionCount; ++id) {
    // The whole stored number, not its low 32 bits: 2^32 + 2 is no rank 2.
    std::string const key = keyWithId("action_rank_key_", id);
    auto const rank = getValueInRange(key.c_str(), 1, static_cast<unsigned long long>(kMaxRank));
    if (rank != getValueULongLong(key.c_str())) setValueULongLong(key.c_str(), rank);
    setActionRank(id, static_cast<int>(rank));
  }
  unsigned long long const level = getValueInRange("hero_level_key", 1, kMaxLevel);
  if (level != getValueULongLong("hero_level_key")) setValueULongLong("hero_level_key", level);
  setLevel(level);
}

unsigned long long ValueManager::getTgCount() {
  // Older games stored a Tg sum below zero as its 32-bit value sign-extended
  // (2^64 - 1 for -1): none held. A longer number is only a large one.
  std::string const text = engine::Settings::getInstance().getStringForKey("ts_count_key", "");
  errno = 0;
  unsigned long long const value = stringToULongLong(text);
  constexpr auto kLowestSignExtended =
      std::numeric_limits<unsigned long long>::max() - kMaxItemCount;
  if (errno != ERANGE && value >= kLowestSignExtended) return 0;
  return std::min(value, kMaxItemCount);
}

unsigned long long ValueManager::getOfCount() {
  return getValueInRange("of_count_key", 0, kMaxItemCount);
}

unsigned long long ValueManager::getOfUsedCount() {
  return getValueInRange("of_used_count_key", 0, kMaxOfUsed);
}

unsigned long long ValueManager::getStamina() {
  return getValueInRange("play_spot_stamina_key", 0, kMaxStamina);
}

unsigned long long ValueManager::plusSaturated(unsigned long long a, unsigned long long b) {
  unsigned long long sum = 0;
  // The builtin reports the carry out of 64 bits: the maximum plus 1 gives the maximum, not 0.
  if (__builtin_add_overflow(a, b, &sum)) return std::numeric_limits<unsigned long long>::max();
  return sum;
}

unsigned long long ValueManager::timesSaturated(unsigned long long a, unsigned long long b) {
  unsigned long long product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<unsigned long long>::max();
  return product;
}

unsigned long long ValueManager::doubleToULongLong(double value) {
  // 2^64 exactly; every double below it converts without overflow.
  constexpr double kTwoTo64 = 18446744073709551616.0;
  if (!(value > 0.0)) return 0;  // NaN, zero and negatives
  if (value >= kTwoTo64) return std::numeric_limits<unsigned long long>::max();
  // The fraction is dropped, so 2.9 becomes 2.
  return static_cast<unsigned long long>(value);
}
