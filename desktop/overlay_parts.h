// Pieces of the host's own overlays (alert, share sheet, video): drawn above
// everything the game draws, in the host's plain look.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"

namespace desktop::overlay {

// Above everything the game draws.
inline constexpr float kZ = 100000.f;

engine::Sprite* solid(float w, float h, engine::Color3B color, std::uint8_t opacity);
// Centred text, wrapped at width (0: one line).
engine::Label* text(const std::string& s, float size, float width);
// A full-screen dimmed layer that swallows every touch; the back key goes no
// further than it and, if closesOnBack, takes the layer away.
engine::Sprite* blockingLayer(const char* name, std::uint8_t dim, bool closesOnBack);
// A blue button with a caption, anchored at its centre.
engine::Menu* button(const std::string& caption, float x, float y,
                     std::function<void(engine::Ref*)> onPress);

}  // namespace desktop::overlay
