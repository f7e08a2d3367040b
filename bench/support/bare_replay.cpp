/*
 * Replays a recorded list of draws through SDL's software renderer and returns the CPU time per
 * frame. Before the clock starts, each picture key becomes one texture with a note of whether it
 * is fully opaque. The timed loop then applies clip, tint, opacity and blending draw by draw. Key
 * 0 is a solid rectangle and has no texture.
 */
#include "bench/support/bare_replay.h"

#include <SDL.h>

#include <unordered_map>

#include "bench/support/game_harness.h"

namespace bench {

namespace {

bool allOpaque(const void* pixels, int w, int h, int pitch) {
  for (int y = 0; y < h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + y * pitch);
    for (int x = 0; x < w; ++x) {
      if ((row[x] >> 24) != 0xFFu) return false;
    }
  }
  return true;
}

struct Picture {
  SDL_Texture* texture = nullptr;
  bool opaque = false;
};

}  // namespace

double bareSdlFrameSeconds(const engine::Renderer& source,
                           const std::vector<engine::Renderer::DrawRecord>& draws, int width,
                           int height, int frames) {
  SDL_Surface* canvas =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
  std::unordered_map<std::uint64_t, Picture> pictures;
  for (const auto& d : draws) {
    // Sprites that share a key share one texture, so ten draws of one icon convert it once.
    if (d.key == 0 || pictures.count(d.key)) continue;
    const void* pixels = nullptr;
    int w = 0, h = 0, pitch = 0;
    // A picture without pixels gets no entry, and the timed loop skips its draws.
    if (!source.uploadedPixels(d.key, pixels, w, h, pitch)) continue;
    // The surface only borrows the pixels, and the texture gets its own copy. Freeing the surface
    // therefore leaves the source renderer's memory alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), w, h, 32, pitch,
                                                        SDL_PIXELFORMAT_ARGB8888);
    Picture p;
    p.texture = SDL_CreateTextureFromSurface(renderer, s);
    p.opaque = allOpaque(pixels, w, h, pitch);
    SDL_FreeSurface(s);
    pictures[d.key] = p;
  }
  const double start = cpuSeconds();
  for (int f = 0; f < frames; ++f) {
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const auto& d : draws) {
      // A clip width of zero or less means the draw is not clipped.
      if (d.clipW > 0) {
        const SDL_Rect clip{d.clipX, d.clipY, d.clipW, d.clipH};
        SDL_RenderSetClipRect(renderer, &clip);
      } else {
        SDL_RenderSetClipRect(renderer, nullptr);
      }
      const SDL_FRect dst{d.x, d.y, d.w, d.h};
      if (d.key == 0) {
        SDL_SetRenderDrawBlendMode(renderer,
                                   d.opacity == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, d.tint.r, d.tint.g, d.tint.b, d.opacity);
        SDL_RenderFillRectF(renderer, &dst);
        continue;
      }
      auto found = pictures.find(d.key);
      if (found == pictures.end()) continue;
      SDL_Texture* t = found->second.texture;
      // Tint and opacity stay on the texture after a draw, so they are set each time; otherwise a
      // sprite would inherit them from the last one using that picture.
      SDL_SetTextureColorMod(t, d.tint.r, d.tint.g, d.tint.b);
      SDL_SetTextureAlphaMod(t, d.opacity);
      // Plain copying needs both an opaque picture and full opacity. An opaque picture at opacity
      // 180 must still blend.
      SDL_SetTextureBlendMode(
          t, found->second.opaque && d.opacity == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      const SDL_Rect src{d.srcX, d.srcY, d.srcW, d.srcH};
      const int flip = (d.flipX ? SDL_FLIP_HORIZONTAL : 0) | (d.flipY ? SDL_FLIP_VERTICAL : 0);
      SDL_RenderCopyExF(renderer, t, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
    // SDL may queue draw calls, so the flush makes each frame's pixel work happen inside the timed
    // span.
    SDL_RenderFlush(renderer);
  }
  const double seconds = (cpuSeconds() - start) / frames;
  for (auto& [key, p] : pictures) SDL_DestroyTexture(p.texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(canvas);
  return seconds;
}

}  // namespace bench
