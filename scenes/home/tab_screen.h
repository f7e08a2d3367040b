// Pieces shared by the screens the home tabs open (history, achievements):
// the background, the list that opens at its top, the back key, the back
// tab's caption and the leave for a new home screen.
#pragma once

namespace engine {
class Label;
class Layer;
class ScrollView;
class ScrollViewDelegate;
}  // namespace engine

namespace tab_screen {

// "common/bg.png" centred on the screen.
void addBackground(engine::Layer* screen);

// A vertical list the size of the window over content of the given height,
// bouncing at its ends and showing its top first; added to the screen.
engine::ScrollView* addList(engine::Layer* screen, engine::ScrollViewDelegate* delegate,
                            float contentHeight);

// Key releases go to the screen's onKeyReleased.
void listenForKeys(engine::Layer* screen);

// "BUTTON_BACK" on the back tab at the bottom right; added to the screen's
// layer, not to its list, so it does not scroll.
engine::Label* createBackCaption();

// Cancel sound, no further tap or key on the screen, then a new home screen
// through a 0.4 s fade.
void leaveForNewHome(engine::Layer* screen);

}  // namespace tab_screen
