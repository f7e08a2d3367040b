// The anchor of the rendering figure: the draws of one engine frame replayed
// with plain SDL2 calls (a software renderer over an offscreen canvas, one
// SDL_RenderCopy per sprite with its tint and opacity).
#pragma once

#include <vector>

#include "engine/renderer.h"

namespace bench {

// CPU seconds per replayed frame, over `frames` frames.
double bareSdlFrameSeconds(const engine::Renderer& source,
                           const std::vector<engine::Renderer::DrawRecord>& draws, int width,
                           int height, int frames);

}  // namespace bench
