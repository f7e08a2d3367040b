// Helpers shared by the play menu and the start of a date.
#pragma once

#include <string>

#include "engine/types.h"

// Outline of the play tab's captions; its alpha is ignored (outlines are opaque).
constexpr engine::Color4B kPlayOutline{104, 90, 8, 0};

// Spot 1 is always open; spot n opens with the first copy of action n - 1.
bool isOpenPlaySpot(int id);
unsigned long long playStamina();
const std::string& playPanelPicture(unsigned long long stamina);
const std::string& playTabPicture(unsigned long long stamina);
