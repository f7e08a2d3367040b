// Private to the rendering half: what a Texture keeps for the renderer.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "engine/sprite.h"

namespace engine {

struct Texture::Backend {
  SDL_Surface* surface = nullptr;  // RGBA32, owned
  std::uint64_t key = 0;           // identifies the pixels in renderers' caches
};

// Unique per loaded picture or raster, never reused within a run.
std::uint64_t nextTextureKey();
// The pixels under key are gone: every renderer drops its upload at once.
void releaseTextureKey(std::uint64_t key);

}  // namespace engine
