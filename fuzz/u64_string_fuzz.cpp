// The u64 reader of stored money, counts and levels, over any stored text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/settings.h"
#include "fuzz/fuzz_support.h"
#include "game/value_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const unsigned long long value = ValueManager::stringToULongLong(text);

  // The store is in memory until opened: this is the path the game reads.
  engine::Settings::getInstance().setStringForKey("fuzz_key", text);
  fuzz::check(ValueManager::getValueULongLong("fuzz_key") == value,
              "the stored text reads as the text does");

  const std::string digits = ValueManager::uLongLongToString(value);
  fuzz::check(ValueManager::stringToULongLong(digits) == value, "written digits read back");
  std::string grouped = ValueManager::formatNumber(value);
  std::string ungrouped;
  for (char c : grouped) {
    if (c != ',') ungrouped += c;
  }
  fuzz::check(ungrouped == digits, "grouping keeps the digits");
  fuzz::check(ValueManager::plusSaturated(value, value) >= value, "saturated sums never wrap");
  return 0;
}
