// Rows of the open actions menu, where a player sees them, and the drags that
// bring one into the list's window.
#pragma once

#include "engine/types.h"

namespace engine {
class HeadlessDriver;
}

namespace testing_support {

// Centre of the row of action id on the canvas; the menu must be open.
engine::Vec2 actionRowCentre(int id);
// Drags the list (and lets it settle) until the row's centre lies well inside
// the window, where a press opens it.
void scrollToActionRow(engine::HeadlessDriver& driver, int id);

}  // namespace testing_support
