// The way back from the screens the home tabs open (history, achievements):
// the back tab's caption and the leave for a new home screen.
#pragma once

namespace engine {
class Label;
class Layer;
}  // namespace engine

namespace home_return {

// "BUTTON_BACK" on the back tab at the bottom right; added to the screen's
// layer, not to its list, so it does not scroll.
engine::Label* createBackCaption();

// Cancel sound, no further tap or key on the screen, then a new home screen
// through a 0.4 s fade.
void leaveForNewHome(engine::Layer* screen);

}  // namespace home_return
