// Store accessors and the in-memory mirror of counts, ranks and hero level.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine/settings.h"
#include "game/value_manager.h"

unsigned long long ValueManager::ActionStatus::COUNT[kActionCount] = {};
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
  engine::Settings::getInstance().setStringForKey(key, uLongLongToString(value));
}

unsigned long long ValueManager::addValueULongLongSaturated(char const* key,
                                                            unsigned long long add) {
  unsigned long long const value = plusSaturated(getValueULongLong(key), add);
  setValueULongLong(key, value);
  return value;
}

unsigned long long ValueManager::getValueInRange(char const* key, long long low, long long high) {
  auto const value = static_cast<long long>(getValueULongLong(key));
  return static_cast<unsigned long long>(std::clamp(value, low, high));
}

unsigned long long ValueManager::getActionCount(int id) { return ActionStatus::COUNT[id - 1]; }

void ValueManager::setActionCount(int id, unsigned long long count) {
  ActionStatus::COUNT[id - 1] = count;
}

bool ValueManager::isGetAction(int id) { return getActionCount(id) != 0; }

int ValueManager::getActionRank(int id) { return ActionStatus::RANK[id - 1]; }

void ValueManager::setActionRank(int id, int rank) { ActionStatus::RANK[id - 1] = rank; }

unsigned long long ValueManager::getLevel() { return HeroStatus::LEVEL[0]; }

void ValueManager::setLevel(unsigned long long level) { HeroStatus::LEVEL[0] = level; }

void ValueManager::loadStatus() {
  constexpr auto kMaxCount = static_cast<long long>(kMaxItemCount);
  for (int id = 1; id <= kActionCount; ++id) {
    setActionCount(id, getValueInRange(keyWithId("action_count_key_", id).c_str(), 0, kMaxCount));
  }
  // The loader writes ranks and the level back anyway (0 becomes 1), so a value
  // out of range is repaired in the store too; every table lookup relies on it.
  for (int id = 1; id <= kActionCount; ++id) {
    std::string const key = keyWithId("action_rank_key_", id);
    auto const stored =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(getValueULongLong(key.c_str())));
    int const rank = std::clamp(stored, 1, kMaxRank);
    if (rank != stored) setValueULongLong(key.c_str(), static_cast<unsigned long long>(rank));
    setActionRank(id, rank);
  }
  constexpr auto kTopLevel = static_cast<long long>(kMaxLevel);
  unsigned long long const level = getValueInRange("hero_level_key", 1, kTopLevel);
  if (level != getValueULongLong("hero_level_key")) setValueULongLong("hero_level_key", level);
  setLevel(level);
}

unsigned long long ValueManager::getTgCount() {
  return getValueInRange("ts_count_key", 0, static_cast<long long>(kMaxItemCount));
}

unsigned long long ValueManager::getOfCount() {
  return getValueInRange("of_count_key", 0, static_cast<long long>(kMaxItemCount));
}

unsigned long long ValueManager::getOfUsedCount() {
  return getValueInRange("of_used_count_key", 0, static_cast<long long>(kMaxOfUsed));
}

unsigned long long ValueManager::getStamina() {
  return getValueInRange("play_spot_stamina_key", 0, static_cast<long long>(kMaxStamina));
}

unsigned long long ValueManager::plusSaturated(unsigned long long a, unsigned long long b) {
  unsigned long long sum = 0;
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
  return static_cast<unsigned long long>(value);
}
