// Window mode: the game in an SDL window at 60 frames per second, the mouse as
// touch, Escape / Backspace as the back key.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <limits>
#include <string>

#include "desktop/options.h"
#include "engine/application.h"

namespace desktop {

int runWindow(const Options& options);

struct LoopStats {
  std::uint64_t frames = 0;   // frames run
  std::uint64_t wakeups = 0;  // returns from waiting for the next deadline or input
};

// The window's frame loop: sleeps until the next frame has work (a timer, an
// action step, input or posted work), runs it, until the window closes, the
// game ends or `seconds` pass. window is the one the director's renderer
// draws into.
void runFrameLoop(SDL_Window* window, engine::Application& app,
                  double seconds = std::numeric_limits<double>::infinity(),
                  LoopStats* stats = nullptr);

// A wheel event as the engine takes it: notches, > 0 moves the content up.
// The scroll view turns notches into distance.
float wheelNotches(const SDL_MouseWheelEvent& wheel);

// The in-game alert overlay of window mode: a message with an OK button over
// the running scene.
void showAlertOverlay(const std::string& message, const std::string& title);

}  // namespace desktop
