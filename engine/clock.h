// The wall clock the game reads (Unix seconds). Real time by default; the
// headless driver replaces it with a virtual clock that frames advance.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class WallClock {
 public:
  static std::int64_t now();                              // whole seconds since the epoch
  static void setSource(std::function<double()> source);  // seconds, may be fractional
  static void useSystemClock();
};

// Random numbers the game draws (heroine moves and the like). Seedable for tests.
class Random {
 public:
  static std::uint32_t next32();
  static void seed(std::uint64_t seed);
  // Replaces the source (tests); nullptr restores the default generator.
  static void setSource(std::function<std::uint32_t()> source);
};

}  // namespace engine
