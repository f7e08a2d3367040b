#include "engine/software_pixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace engine::soft {

namespace {

// Rows of straight-alpha "over" into an opaque target: two channels per
// multiply and no branch per pixel, so the compiler vectorises them; on x86-64
// an AVX2 variant is picked at load time where the CPU has it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ZARNET_BLEND_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZARNET_BLEND_CLONES
#endif

// a must be 0..256. Red and blue share one multiply because each product fits the 16 bits up to
// the next channel; the weights add up to 256, so the sums fit too. With s = 200, d = 100 and a =
// 128 a channel becomes (25600 + 12800) >> 8 = 150.
inline Uint32 blendPixel(Uint32 s, Uint32 d, Uint32 a) {
  const Uint32 na = 256u - a;
  const Uint32 rb = (((s & 0xFF00FFu) * a + (d & 0xFF00FFu) * na) >> 8) & 0xFF00FFu;
  const Uint32 g = (((s & 0x00FF00u) * a + (d & 0x00FF00u) * na) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

ZARNET_BLEND_CLONES
void blendSpan(const Uint32* __restrict src, Uint32* __restrict dst, int n, Uint32 alphaMod) {
  for (int i = 0; i < n; ++i) {
    const Uint32 s = src[i];
    // Adding the top bit turns alpha 255 into 256 and leaves 0 at 0; without it an opaque pixel
    // would still let 1/256 of the target through.
    const Uint32 a = (((s >> 24) + (s >> 31)) * alphaMod) >> 8;  // 0..256
    dst[i] = blendPixel(s, dst[i], a);
  }
}

ZARNET_BLEND_CLONES
void blendSpanTinted(const Uint32* __restrict src, Uint32* __restrict dst, int n, Uint32 alphaMod,
                     Uint32 tr, Uint32 tg, Uint32 tb) {
  for (int i = 0; i < n; ++i) {
    Uint32 s = src[i];
    const Uint32 a = (((s >> 24) + (s >> 31)) * alphaMod) >> 8;
    // The tint factors are 0..256 as well, so 256 leaves a channel unchanged. The source alpha is
    // dropped here, which is why a is taken first.
    s = (((((s >> 16) & 0xFFu) * tr) >> 8) << 16) | (((((s >> 8) & 0xFFu) * tg) >> 8) << 8) |
        (((s & 0xFFu) * tb) >> 8);
    dst[i] = blendPixel(s, dst[i], a);
  }
}

ZARNET_BLEND_CLONES
void fillSpan(Uint32* __restrict dst, int n, Uint32 color, Uint32 a) {
  for (int i = 0; i < n; ++i) dst[i] = blendPixel(color, dst[i], a);
}

}  // namespace

void AlphaRuns::build(const SDL_Surface* surface) {
  constexpr int kShortest = 8;  // below this, a run is not worth its own call
  runs.clear();
  rowStart.clear();
  for (int y = 0; y < surface->h; ++y) {
    rowStart.push_back(static_cast<Uint32>(runs.size()));
    const auto* row = reinterpret_cast<const Uint32*>(
        static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
    const std::size_t first = runs.size();
    for (int x = 0; x < surface->w;) {
      const Uint32 a = row[x] >> 24;
      const Uint32 kind = a == 0 ? kClear : a == 255 ? kSolid : kMixed;
      // One test per pixel for the run's own kind (labels rebuild these at
      // every text change).
      const int w = surface->w;
      int end = x + 1;
      if (kind == kClear) {
        while (end < w && row[end] < 0x01000000u) ++end;
      } else if (kind == kSolid) {
        while (end < w && row[end] >= 0xFF000000u) ++end;
      } else {
        while (end < w && (row[end] >> 24) - 1u < 254u) ++end;
      }
      const Uint32 k = end - x < kShortest ? Uint32{kMixed} : kind;
      if (runs.size() > first && (runs.back() & 3u) == k && k == kMixed) {
        runs.back() += static_cast<Uint32>(end - x) << 2;
      } else {
        runs.push_back(static_cast<Uint32>(end - x) << 2 | k);
      }
      x = end;
    }
  }
  rowStart.push_back(static_cast<Uint32>(runs.size()));
}

bool allOpaque(SDL_Surface* surface) {
  // In another format the top byte need not be alpha.
  if (surface->format->format != kTargetFormat) return false;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(
        static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      if ((row[x] >> 24) != 0xFFu) return false;
    }
  }
  return true;
}

void fillPixels(SDL_Surface* dst, const SDL_Rect& rect, Color3B color, std::uint8_t opacity) {
  const Uint32 rgb = (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
  // 255 becomes 256, which takes the plain fill below; 128 becomes 129.
  const Uint32 a = opacity + (opacity >> 7u);
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    auto* row =
        reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(dst->pixels) + y * dst->pitch) +
        rect.x;
    if (a >= 256) {
      std::fill(row, row + rect.w, 0xFF000000u | rgb);
    } else {
      fillSpan(row, rect.w, rgb, a);
    }
  }
}

// The software renderer's blits slow down tenfold under colour or alpha
// modulation, which most sprites here use; unscaled copies into the offscreen
// target go through this instead. Clip and destination are in pixels.
void blitPixels(const SDL_Surface* src, const SDL_Rect& from, bool opaque, const AlphaRuns* runs,
                SDL_Surface* dst, int dx, int dy, const SDL_Rect& clip, Color3B tint,
                std::uint8_t opacity, bool flipX, bool flipY, std::vector<Uint32>& scratch) {
  const int x0 = std::max(dx, clip.x);
  const int y0 = std::max(dy, clip.y);
  const int x1 = std::min(dx + from.w, clip.x + clip.w);
  const int y1 = std::min(dy + from.h, clip.y + clip.h);
  if (x0 >= x1 || y0 >= y1) return;
  const bool plain = tint == Color3B::WHITE;
  const Uint32 alphaMod = opacity + (opacity >> 7u);  // 0..256
  const Uint32 tr = tint.r + (tint.r >> 7u);
  const Uint32 tg = tint.g + (tint.g >> 7u);
  const Uint32 tb = tint.b + (tint.b >> 7u);
  const int n = x1 - x0;
  // Flipped: the span's pixels run backwards from the last one shown.
  const int firstX = from.x + (flipX ? from.w - (x1 - dx) : x0 - dx);
  const bool copy = plain && opaque && opacity == 255;
  // See-through pixels leave the opaque target as it is; opaque ones at full
  // opacity without tint are the picture itself.
  const bool useRuns = !copy && runs && !runs->runs.empty();
  if (flipX && scratch.size() < static_cast<std::size_t>(n)) scratch.resize(n);
  auto blend = [&](const Uint32* s, Uint32* d, int count) {
    if (plain) {
      blendSpan(s, d, count, alphaMod);
    } else {
      blendSpanTinted(s, d, count, alphaMod, tr, tg, tb);
    }
  };
  for (int y = y0; y < y1; ++y) {
    const int sy = from.y + (flipY ? from.h - 1 - (y - dy) : y - dy);
    const Uint32* srcRow = reinterpret_cast<const Uint32*>(
                               static_cast<const std::uint8_t*>(src->pixels) + sy * src->pitch) +
                           firstX;
    auto* dstRow =
        reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(dst->pixels) + y * dst->pitch) + x0;
    if (useRuns) {
      // Flipped: the span is reversed first, and a run of source columns
      // [a, b) lands at offsets [firstX + n - b, firstX + n - a).
      if (flipX) std::reverse_copy(srcRow, srcRow + n, scratch.begin());
      const Uint32* span = flipX ? scratch.data() : srcRow;
      // Walk the source row's runs over columns [firstX, firstX + n).
      int at = 0;  // source column of the current run's start
      const Uint32 end = runs->rowStart[sy + 1];
      for (Uint32 r = runs->rowStart[sy]; r < end && at < firstX + n; ++r) {
        const int length = static_cast<int>(runs->runs[r] >> 2);
        const int from0 = std::max(at, firstX);
        const int to = std::min(at + length, firstX + n);
        at += length;
        if (from0 >= to) continue;
        const Uint32 kind = runs->runs[r] & 3u;
        if (kind == kClear) continue;
        const int offset = flipX ? firstX + n - to : from0 - firstX;
        if (kind == kSolid && plain && alphaMod == 256) {
          std::memcpy(dstRow + offset, span + offset, static_cast<std::size_t>(to - from0) * 4);
        } else {
          blend(span + offset, dstRow + offset, to - from0);
        }
      }
      continue;
    }
    if (flipX) {
      std::reverse_copy(srcRow, srcRow + n, scratch.begin());
      srcRow = scratch.data();
    }
    if (copy) {
      std::memcpy(dstRow, srcRow, static_cast<std::size_t>(n) * 4);
    } else {
      blend(srcRow, dstRow, n);
    }
  }
}

void unite(SDL_Rect& into, const SDL_Rect& r) {
  if (r.w <= 0 || r.h <= 0) return;
  // Taking r as it is keeps the position of an empty rect from stretching the box.
  if (into.w <= 0 || into.h <= 0) {
    into = r;
    return;
  }
  SDL_UnionRect(&into, &r, &into);
}

// Cuts the first overlapping cover out of rect and asks whether the later covers hide what is
// left. Earlier covers missed rect entirely, so they cannot help with its pieces, and starting at
// k + 1 bounds the recursion.
bool coveredBy(const SDL_Rect& rect, const std::vector<SDL_Rect>& covers, std::size_t from) {
  if (rect.w <= 0 || rect.h <= 0) return true;
  for (std::size_t k = from; k < covers.size(); ++k) {
    SDL_Rect inter;
    if (!SDL_IntersectRect(&rect, &covers[k], &inter)) continue;
    // The parts of rect outside covers[k]: above, below, left, right.
    const SDL_Rect pieces[4] = {
        {rect.x, rect.y, rect.w, inter.y - rect.y},
        {rect.x, inter.y + inter.h, rect.w, rect.y + rect.h - (inter.y + inter.h)},
        {rect.x, inter.y, inter.x - rect.x, inter.h},
        {inter.x + inter.w, inter.y, rect.x + rect.w - (inter.x + inter.w), inter.h},
    };
    for (const SDL_Rect& piece : pieces) {
      if (!coveredBy(piece, covers, k + 1)) return false;
    }
    return true;
  }
  return false;
}

void resampleLinear(const SDL_Surface* src, const SDL_Rect& from, int w, int h,
                    const SDL_Rect& window, bool flipX, bool flipY, SDL_Surface* dst) {
  if (w <= 0 || h <= 0 || from.w <= 0 || from.h <= 0) return;
  // Source positions of the target's pixel centres in 16.16, clamped at the
  // edges; weights out of 256.
  struct Tap {
    int first, second;
    Uint32 weight;  // of the second
  };
  auto tap = [](int i, int n, int size, bool flip) {
    if (flip) i = n - 1 - i;
    const std::int64_t step = (std::int64_t{size} << 16) / n;
    std::int64_t at = ((2 * std::int64_t{i} + 1) * step >> 1) - 0x8000;
    at = std::clamp<std::int64_t>(at, 0, std::int64_t{size - 1} << 16);
    const int first = static_cast<int>(at >> 16);
    return Tap{first, std::min(first + 1, size - 1), static_cast<Uint32>((at >> 8) & 0xFF)};
  };
  auto mix = [](Uint32 a, Uint32 b, Uint32 wb) {
    const Uint32 wa = 256u - wb;
    const Uint32 rb = (((a & 0xFF00FFu) * wa + (b & 0xFF00FFu) * wb) >> 8) & 0xFF00FFu;
    const Uint32 ag = ((((a >> 8) & 0xFF00FFu) * wa + ((b >> 8) & 0xFF00FFu) * wb)) & 0xFF00FF00u;
    return ag | rb;
  };
  const auto* base = static_cast<const std::uint8_t*>(src->pixels);
  for (int y = 0; y < window.h; ++y) {
    const Tap ty = tap(window.y + y, h, from.h, flipY);
    const auto* row0 =
        reinterpret_cast<const Uint32*>(base + (from.y + ty.first) * src->pitch) + from.x;
    const auto* row1 =
        reinterpret_cast<const Uint32*>(base + (from.y + ty.second) * src->pitch) + from.x;
    auto* out = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(dst->pixels) + y * dst->pitch);
    for (int x = 0; x < window.w; ++x) {
      const Tap tx = tap(window.x + x, w, from.w, flipX);
      const Uint32 top = mix(row0[tx.first], row0[tx.second], tx.weight);
      const Uint32 bottom = mix(row1[tx.first], row1[tx.second], tx.weight);
      out[x] = mix(top, bottom, ty.weight);
    }
  }
}

}  // namespace engine::soft
