// The headless runner: executes a script of player actions against the game on
// the driver's virtual clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/options.h"

namespace engine {
class HeadlessDriver;
}

namespace desktop {

struct ScriptCommand {
  enum class Op {
    WAIT,
    TAP,
    DRAG,
    BACK,
    BACKGROUND,
    FOREGROUND,
    CLOCK,
    SHOT,
    TEXTS,
    EXPECT_TEXT,
    AWAIT,
    QUIT
  };
  Op op;
  int line = 0;
  std::vector<double> numbers;
  std::string text;   // shot: file; expect-text: the text; await: the key
  std::string value;  // await: the value as save-dump prints it
};

// Parses the whole script first, so a typo fails before anything runs.
// Returns false with "line N: reason" in error.
bool parseScript(const std::string& source, std::vector<ScriptCommand>& commands,
                 std::string& error);

// 0 ran, 1 an expectation failed (message names the line).
int runScript(const std::vector<ScriptCommand>& commands, engine::HeadlessDriver& driver);

// Frames a `wait` of this many seconds runs: 64 bits, as a long wait at a
// short interval passes 2^31 frames.
std::int64_t framesOfWait(double seconds, double interval);

// The whole headless mode: start-up, script, shut-down. Exit code.
int runHeadless(const Options& options);

}  // namespace desktop
