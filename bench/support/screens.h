// The screens the game benchmarks visit: how to get there from the home
// screen of a playing save, and what a player does there every frame.
#pragma once

#include <functional>
#include <vector>

#include "bench/support/game_harness.h"

namespace bench {

struct Screen {
  const char* name;
  std::function<void(Game&)> enter;
  std::function<void(Game&, int frame)> perFrame;  // may be empty
  int batchFrames;                                 // frames per measured batch; 0: the default
};

// A save some way into the game: money, a few actions owned, stamina.
GameOptions playingSave();
const std::vector<Screen>& screens();

}  // namespace bench
