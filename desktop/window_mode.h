// Window mode: the game in an SDL window at 60 frames per second, the mouse as
// touch, Escape / Backspace as the back key.
#pragma once

#include "desktop/options.h"

namespace desktop {

int runWindow(const Options& options);

// The in-game alert overlay of window mode: a message with an OK button over
// the running scene.
void showAlertOverlay(const std::string& message, const std::string& title);

}  // namespace desktop
