// Window mode: the game in an SDL window at 60 frames per second, the mouse as
// touch, Escape / Backspace as the back key.
#pragma once

#include <SDL.h>

#include <string>

#include "desktop/options.h"

namespace desktop {

int runWindow(const Options& options);

// A wheel event as the engine takes it: notches, > 0 moves the content up.
// The scroll view turns notches into distance.
float wheelNotches(const SDL_MouseWheelEvent& wheel);

// The in-game alert overlay of window mode: a message with an OK button over
// the running scene.
void showAlertOverlay(const std::string& message, const std::string& title);

}  // namespace desktop
