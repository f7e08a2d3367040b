// Income paid out as time passes, exact to the yen: each payment is the whole
// yen earned since the one before, and the part of a yen left over waits for
// the next, so any run of payments adds up to rate × time however it is cut.
#pragma once

#include <cstdint>

class IncomeMeter {
 public:
  // Time is counted in whole microseconds, money in millionths of a yen, so
  // the sums are exact integers.
  static constexpr std::uint64_t kUnitsPerSecond = 1'000'000;

  // The meter of the time played, one for the program: the screens that earn
  // take turns on it, so the frames between one screen and the next (and the
  // time other screens showed) are paid once, by the next. Each launch starts
  // it afresh.
  static IncomeMeter& played();

  void reset() { *this = IncomeMeter(); }
  // Counting starts at now (seconds of a clock that only moves forward), as
  // seen in the given frame.
  void start(double now, std::uint64_t frame = 0);
  // The whole yen earned at rate yen a second from the last payment (or the
  // start) to now, counting at most one hour of it, as for time away. 0 before
  // start.
  unsigned long long pay(double now, unsigned long long rate);
  // Called at each frame a screen that earns runs: starts the count at the
  // first such frame, and tells whether frames went by without one since the
  // last (another screen showed), whose time is then owed at once. A frame
  // count that went back belongs to another run of the engine: counting
  // starts afresh.
  bool resumeFrame(std::uint64_t frame, double now);

 private:
  std::uint64_t mark_ = 0;   // microseconds: the time paid up to
  std::uint64_t carry_ = 0;  // millionths of a yen earned and not yet paid, below one yen
  bool started_ = false;
  std::uint64_t lastFrame_ = 0;  // the latest frame a screen that earns ran
};
