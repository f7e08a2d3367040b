// Private to the rendering half: pixel work on the offscreen software target
// (ARGB8888, always opaque) and the rect geometry of occlusion.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/types.h"

namespace engine::soft {

// The software renderer blits fastest when source and target share a format.
inline constexpr Uint32 kTargetFormat = SDL_PIXELFORMAT_ARGB8888;

// Each row of a picture as runs of see-through, opaque and mixed pixels, so a
// copy can skip the first, copy the second and blend only the third. Short
// runs are folded into mixed ones. A run is its length << 2 | its kind.
enum RunKind : Uint32 { kClear = 0, kSolid = 1, kMixed = 2 };

struct AlphaRuns {
  std::vector<Uint32> runs;
  std::vector<Uint32> rowStart;  // per row, its first run; one more at the end

  void build(const SDL_Surface* surface);
};

// Every pixel has alpha 255 (false for other formats).
bool allOpaque(SDL_Surface* surface);

// A rectangle of one colour over the target; rect already clipped.
void fillPixels(SDL_Surface* dst, const SDL_Rect& rect, Color3B color, std::uint8_t opacity);

// An unscaled copy of `from` in src (the target's format) to (dx, dy) in dst,
// within clip, with tint, opacity and flips. runs (may be null) lets
// see-through and opaque runs go faster.
void blitPixels(const SDL_Surface* src, const SDL_Rect& from, bool opaque, const AlphaRuns* runs,
                SDL_Surface* dst, int dx, int dy, const SDL_Rect& clip, Color3B tint,
                std::uint8_t opacity, bool flipX, bool flipY, std::vector<Uint32>& scratch);

// Bilinear scaling of `from` in src to w x h, flipped as asked; the part in
// window (within 0,0,w,h) goes to dst's top left. Both surfaces in the
// target's format; integers only, so every CPU gives the same pixels.
void resampleLinear(const SDL_Surface* src, const SDL_Rect& from, int w, int h,
                    const SDL_Rect& window, bool flipX, bool flipY, SDL_Surface* dst);

// into becomes the bounding box of into and r (empty rects count for nothing).
void unite(SDL_Rect& into, const SDL_Rect& r);
// True when rect lies wholly inside the union of covers[from..].
bool coveredBy(const SDL_Rect& rect, const std::vector<SDL_Rect>& covers, std::size_t from);

}  // namespace engine::soft
