// The real game, headless, as `zarnet --headless --no-jvm` runs it: the host's
// start-up over a fresh save in a temp dir, the generated asset pack, the
// virtual clock. One game per process: the engine's singletons do not start
// over within one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/headless.h"

namespace bench {

struct GameOptions {
  bool returningPlayer = true;  // straight to the home screen, no tutorial
  // Settings written before the launch: key and integer value (money, counts).
  std::vector<std::pair<std::string, long long>> integers;
  double startTime = 1'700'000'000.0;  // the virtual clock at launch, Unix seconds
  std::optional<std::uint64_t> seed;   // the game's random draws; none = unpredictable
};

class Game {
 public:
  explicit Game(const GameOptions& options = {});
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  engine::HeadlessDriver& driver() { return *driver_; }
  void frames(int n) { driver_->stepFrames(n); }
  void seconds(double s) { driver_->advance(s); }
  void tap(float x, float y) { driver_->tap(x, y); }
  std::string saveDir() const { return dir_; }

 private:
  std::string dir_;
  struct HostHolder;
  HostHolder* host_ = nullptr;
  engine::HeadlessDriver* driver_ = nullptr;
};

// CPU seconds of this process so far.
double cpuSeconds();
// Resident set of this process, in KiB.
long residentKib();

// Runs body in a child process and waits for it (one game per process).
// Returns the child's exit code.
int inChild(const std::function<int()>& body);

}  // namespace bench
