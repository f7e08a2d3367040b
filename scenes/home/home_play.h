// Helpers shared by the play menu and the start of a date.
#pragma once

#include <cstdint>
#include <string>

#include "engine/types.h"

// Outline of the play tab's captions; its alpha is ignored (outlines are opaque).
constexpr engine::Color4B kPlayOutline{104, 90, 8, 0};

// Spot 1 is always open; spot n opens with the first copy of action n - 1.
bool isOpenPlaySpot(int id);
unsigned long long playStamina();
std::string playPanelPicture(unsigned long long stamina);
std::string playTabPicture(unsigned long long stamina);
// lrand48() % 100 after seeding with now: the roll of a date started then.
int rollPlaySpot(std::int64_t now);
// The share text of a spot, filled and cut to fit 255 bytes.
std::string playShareText(int id);
