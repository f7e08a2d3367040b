#include "game/income_meter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/value_manager.h"

namespace {

constexpr std::uint64_t kUnits = IncomeMeter::kUnitsPerSecond;
constexpr std::uint64_t kMostUnits =
    static_cast<std::uint64_t>(ValueManager::kMaxOfflineSeconds) * kUnits;

// Whole microseconds; the clock's own rounding never adds up, since only
// differences of two readings are paid.
std::uint64_t unitsOf(double seconds) {
  if (!(seconds > 0.0)) return 0;
  const double units = std::round(seconds * static_cast<double>(kUnits));
  // 2^63: far beyond any frame clock, and every double below it converts.
  if (units >= 9223372036854775808.0) return std::numeric_limits<std::uint64_t>::max() / 2;
  return static_cast<std::uint64_t>(units);
}

}  // namespace

IncomeMeter& IncomeMeter::played() {
  static IncomeMeter meter;
  return meter;
}

void IncomeMeter::start(double now, std::uint64_t frame) {
  mark_ = unitsOf(now);
  carry_ = 0;
  started_ = true;
  lastFrame_ = frame;
}

unsigned long long IncomeMeter::pay(double now, unsigned long long rate) {
  if (!started_) return 0;
  const std::uint64_t at = unitsOf(now);
  const std::uint64_t span = at > mark_ ? std::min(at - mark_, kMostUnits) : 0;
  mark_ = std::max(mark_, at);
  // rate × span / kUnits without a 128-bit product: the whole millions of the
  // rate pay whole yen, the rest (below 10^6 yen a second, over at most an hour
  // of microseconds) stays below 2^63 in millionths.
  const unsigned long long wholePart = ValueManager::timesSaturated(rate / kUnits, span);
  const std::uint64_t millionths = (rate % kUnits) * span + carry_;
  carry_ = millionths % kUnits;
  return ValueManager::plusSaturated(wholePart, millionths / kUnits);
}

bool IncomeMeter::resumeFrame(std::uint64_t frame, double now) {
  if (!started_ || frame <= lastFrame_) {
    start(now, frame);
    return false;
  }
  const bool skipped = frame > lastFrame_ + 1;
  lastFrame_ = frame;
  return skipped;
}
