/*
 * Supplies the wall time and the random numbers, each from a replaceable source with a built-in
 * default. One mutex guards both sources and the generator state, which are function-local statics
 * and so exist by their first use, even during static initialization.
 */
#include "engine/clock.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <random>

namespace engine {

namespace {

std::mutex& clockMutex() {
  static std::mutex m;
  return m;
}

std::function<double()>& wallSource() {
  static std::function<double()> source;
  return source;
}

// splitmix64: small, fast and good enough for game randomness.
struct SplitMix {
  std::uint64_t state = 0;
  bool seeded = false;
  std::uint64_t next() {
    // The increment is odd, so the state takes all 2^64 values before it repeats.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

SplitMix& generator() {
  static SplitMix g;
  return g;
}

std::function<std::uint32_t()>& randomSource() {
  static std::function<std::uint32_t()> source;
  return source;
}

}  // namespace

std::int64_t WallClock::now() {
  std::function<double()> source;
  {
    std::lock_guard<std::mutex> lock(clockMutex());
    // Copied under the lock and called after it is released, so a source may itself use this
    // clock.
    source = wallSource();
  }
  // floor rounds down below zero too: -0.5 gives -1, where the cast alone would give 0.
  if (source) return static_cast<std::int64_t>(std::floor(source()));
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void WallClock::setSource(std::function<double()> source) {
  std::lock_guard<std::mutex> lock(clockMutex());
  wallSource() = std::move(source);
}

void WallClock::useSystemClock() { setSource(nullptr); }

std::uint32_t Random::next32() {
  std::lock_guard<std::mutex> lock(clockMutex());
  // Runs with the mutex held, so the source must not call WallClock or Random.
  if (randomSource()) return randomSource()();
  SplitMix& g = generator();
  // seed() sets this flag, so a chosen seed is not overwritten by the random device.
  if (!g.seeded) {
    std::random_device device;
    g.state = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    g.seeded = true;
  }
  return static_cast<std::uint32_t>(g.next() >> 32);
}

void Random::seed(std::uint64_t seed) {
  std::lock_guard<std::mutex> lock(clockMutex());
  generator().state = seed;
  generator().seeded = true;
}

void Random::setSource(std::function<std::uint32_t()> source) {
  std::lock_guard<std::mutex> lock(clockMutex());
  randomSource() = std::move(source);
}

}  // namespace engine
