#include "engine/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "engine/texture_backend.h"

namespace engine {

namespace {

// Uploads not drawn for this many frames are dropped (a picture that dies is
// dropped at once); the picture itself stays in the texture cache and is
// uploaded again on demand.
constexpr std::uint64_t kEvictAfterFrames = 600;
constexpr std::uint64_t kEvictEveryFrames = 60;

// The software renderer blits fastest when source and target share a format.
constexpr Uint32 kTargetFormat = SDL_PIXELFORMAT_ARGB8888;

struct DrawItem {
  Node* node;
  bool group;  // a scroll view drawn as one clipped group
};

// What one node's draw would touch, found by running it in probe mode: the
// pixels it may write, and whether it overwrites a rect completely (one
// unscaled opaque picture or one solid rect at full opacity).
struct Probe {
  int calls = 0;
  SDL_Rect bounds{0, 0, 0, 0};
  bool coverCandidate = false;
  SDL_Rect cover{0, 0, 0, 0};
  Texture* texture = nullptr;  // the candidate's picture; nullptr for a solid rect
};

void unite(SDL_Rect& into, const SDL_Rect& r) {
  if (r.w <= 0 || r.h <= 0) return;
  if (into.w <= 0 || into.h <= 0) {
    into = r;
    return;
  }
  SDL_UnionRect(&into, &r, &into);
}

// True when rect lies wholly inside the union of covers[from..].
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

// Each row of a picture as runs of see-through, opaque and mixed pixels, so a
// copy can skip the first, copy the second and blend only the third. Short
// runs are folded into mixed ones. A run is its length << 2 | its kind.
enum RunKind : Uint32 { kClear = 0, kSolid = 1, kMixed = 2 };

struct AlphaRuns {
  std::vector<Uint32> runs;
  std::vector<Uint32> rowStart;  // per row, its first run; one more at the end

  void build(const SDL_Surface* surface) {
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
        int end = x + 1;
        while (end < surface->w) {
          const Uint32 b = row[end] >> 24;
          if ((b == 0 ? kClear : b == 255 ? kSolid : kMixed) != kind) break;
          ++end;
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
};

struct CachedTexture {
  SDL_Texture* texture = nullptr;
  SDL_Surface* pixels = nullptr;  // offscreen: the picture in the target format, for blitPixels
  std::uint64_t lastFrame = 0;
  std::uint64_t revision = 0;  // of the pixels uploaded under this key
  bool opaque = false;         // every pixel has alpha 255: copied, not blended, when fully shown
  AlphaRuns runs;              // offscreen pictures that are not opaque

  void destroy() {
    if (texture) SDL_DestroyTexture(texture);
    if (pixels) SDL_FreeSurface(pixels);
    texture = nullptr;
    pixels = nullptr;
  }
};

bool allOpaque(SDL_Surface* surface) {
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

// Rows of straight-alpha "over" into an opaque target: two channels per
// multiply and no branch per pixel, so the compiler vectorises them; on x86-64
// an AVX2 variant is picked at load time where the CPU has it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ZARNET_BLEND_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZARNET_BLEND_CLONES
#endif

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
    s = (((((s >> 16) & 0xFFu) * tr) >> 8) << 16) | (((((s >> 8) & 0xFFu) * tg) >> 8) << 8) |
        (((s & 0xFFu) * tb) >> 8);
    dst[i] = blendPixel(s, dst[i], a);
  }
}

ZARNET_BLEND_CLONES
void fillSpan(Uint32* __restrict dst, int n, Uint32 color, Uint32 a) {
  for (int i = 0; i < n; ++i) dst[i] = blendPixel(color, dst[i], a);
}

// A rectangle of one colour over the offscreen target; rect already clipped.
void fillPixels(SDL_Surface* dst, const SDL_Rect& rect, Color3B color, std::uint8_t opacity) {
  const Uint32 rgb = (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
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
  const bool useRuns = !copy && runs && !flipX && !runs->runs.empty();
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
        const int offset = from0 - firstX;
        if (kind == kSolid && plain && alphaMod == 256) {
          std::memcpy(dstRow + offset, srcRow + offset, static_cast<std::size_t>(to - from0) * 4);
        } else {
          blend(srcRow + offset, dstRow + offset, to - from0);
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

}  // namespace

namespace {
// Renderers alive now, so a picture that dies can leave all of them at once.
// Never destroyed: the director, a static too, may let pictures go at exit.
std::vector<Renderer::Impl*>& liveRenderers() {
  static auto* list = new std::vector<Renderer::Impl*>();
  return *list;
}
}  // namespace

struct Renderer::Impl {
  Impl() { liveRenderers().push_back(this); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  SDL_Renderer* sdl = nullptr;
  SDL_Surface* target = nullptr;   // offscreen only; owned
  SDL_Window* window = nullptr;    // window mode only; not owned
  SDL_Surface* capture = nullptr;  // window mode: the last frame read back
  int width = 0;
  int height = 0;

  // Design space -> output pixels: x' = ox + x * scale, y' = height - (oy + y * scale).
  float scale = 1.f;
  float ox = 0.f;
  float oy = 0.f;

  std::unordered_map<std::uint64_t, CachedTexture> textures;
  std::uint64_t frame = 0;
  std::uint64_t uploads = 0;
  std::vector<SDL_Rect> clips;
  bool clippedAway = false;                  // the current clip rect is empty
  std::vector<Uint32> scratch;               // one flipped row for blitPixels
  std::vector<std::vector<DrawItem>> lists;  // one per nesting depth, reused every frame
  std::vector<Renderer::DrawRecord>* records = nullptr;

  // Occlusion of the top-level draw list.
  bool occlusion = true;
  std::uint64_t skipped = 0;
  Probe* probe = nullptr;             // set: draws are measured, not made
  std::vector<char> hidden;           // per top-level item: fully covered
  std::vector<DrawContext> contexts;  // per top-level item
  std::vector<SDL_Rect> covers;       // opaque rects drawn later in the frame

  SDL_Rect bounded() const {
    const SDL_Rect screen{0, 0, width, height};
    if (clips.empty()) return screen;
    SDL_Rect out;
    if (!SDL_IntersectRect(&clips.back(), &screen, &out)) return SDL_Rect{0, 0, 0, 0};
    return out;
  }
  // Every pixel a draw into dst may write, whatever path it takes.
  SDL_Rect reach(const SDL_FRect& dst) const {
    SDL_Rect r;
    r.x = static_cast<int>(std::floor(dst.x)) - 1;
    r.y = static_cast<int>(std::floor(dst.y)) - 1;
    r.w = static_cast<int>(std::ceil(dst.x + dst.w)) + 1 - r.x;
    r.h = static_cast<int>(std::ceil(dst.y + dst.h)) + 1 - r.y;
    const SDL_Rect limit = bounded();
    SDL_Rect out{0, 0, 0, 0};
    SDL_IntersectRect(&r, &limit, &out);
    return out;
  }
  void measureTexture(Texture* texture, const SDL_Rect& src, const SDL_FRect& dst,
                      std::uint8_t opacity) {
    Probe& p = *probe;
    unite(p.bounds, reach(dst));
    p.coverCandidate = ++p.calls == 1 && opacity == 255 && unscaled(src, dst) && src.x >= 0 &&
                       src.y >= 0 && src.x + src.w <= texture->pixelWidth() &&
                       src.y + src.h <= texture->pixelHeight();
    if (!p.coverCandidate) return;
    // Where copyDirect puts it.
    const SDL_Rect at{static_cast<int>(std::floor(dst.x + 0.5f)),
                      static_cast<int>(std::floor(dst.y + 0.5f)), src.w, src.h};
    const SDL_Rect limit = bounded();
    p.cover = SDL_Rect{0, 0, 0, 0};
    SDL_IntersectRect(&at, &limit, &p.cover);
    p.texture = texture;
  }
  void measureFill(const SDL_FRect& area, std::uint8_t opacity) {
    Probe& p = *probe;
    unite(p.bounds, reach(area));
    p.coverCandidate = ++p.calls == 1 && opacity == 255;
    if (!p.coverCandidate) return;
    p.cover = SDL_Rect{0, 0, 0, 0};
    const SDL_Rect rect = fillRect(area);
    const SDL_Rect limit = bounded();
    SDL_IntersectRect(&rect, &limit, &p.cover);
    p.texture = nullptr;
  }
  void measureOther(const SDL_FRect& dst) {
    unite(probe->bounds, reach(dst));
    ++probe->calls;
    probe->coverCandidate = false;
  }
  static bool unscaled(const SDL_Rect& src, const SDL_FRect& dst) {
    return std::fabs(dst.w - static_cast<float>(src.w)) <= 0.5f &&
           std::fabs(dst.h - static_cast<float>(src.h)) <= 0.5f;
  }
  static SDL_Rect fillRect(const SDL_FRect& area) {
    SDL_Rect rect;
    rect.x = static_cast<int>(std::floor(area.x + 0.5f));
    rect.y = static_cast<int>(std::floor(area.y + 0.5f));
    rect.w = static_cast<int>(std::floor(area.x + area.w + 0.5f)) - rect.x;
    rect.h = static_cast<int>(std::floor(area.y + area.h + 0.5f)) - rect.y;
    return rect;
  }

  void record(std::uint64_t key, const SDL_Rect& src, const SDL_FRect& dst, Color3B tint,
              std::uint8_t opacity, bool flipX, bool flipY) {
    if (!records) return;
    Renderer::DrawRecord r;
    r.key = key;
    r.srcX = src.x;
    r.srcY = src.y;
    r.srcW = src.w;
    r.srcH = src.h;
    r.x = dst.x;
    r.y = dst.y;
    r.w = dst.w;
    r.h = dst.h;
    if (!clips.empty()) {
      r.clipX = clips.back().x;
      r.clipY = clips.back().y;
      r.clipW = clips.back().w;
      r.clipH = clips.back().h;
    }
    r.tint = tint;
    r.opacity = opacity;
    r.flipX = flipX;
    r.flipY = flipY;
    records->push_back(r);
  }

  ~Impl() {
    auto& live = liveRenderers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    for (auto& [key, entry] : textures) entry.destroy();
    textures.clear();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (target) SDL_FreeSurface(target);
    if (capture) SDL_FreeSurface(capture);
  }

  void updateOutputSize() {
    if (window) {
      int w = 0;
      int h = 0;
      if (SDL_GetRendererOutputSize(sdl, &w, &h) == 0) {
        width = w;
        height = h;
      }
    }
  }

  void updateMapping() {
    const Director& director = Director::getInstance();
    Size design = director.getDesignResolutionSize();
    if (design.width <= 0.f || design.height <= 0.f) design = director.getVisibleSize();
    if (design.width <= 0.f || design.height <= 0.f) {
      design = Size(static_cast<float>(width), static_cast<float>(height));
    }
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);
    scale = std::min(fw / design.width, fh / design.height);
    ox = (fw - design.width * scale) * 0.5f;
    oy = (fh - design.height * scale) * 0.5f;
  }

  // Node-space rect (0, 0, size) -> output pixel rect.
  SDL_FRect toPixels(const Size& size, const AffineTransform& world) const {
    const Rect r = world.applyToRect(Rect(0.f, 0.f, size.width, size.height));
    return toPixels(r);
  }
  SDL_FRect toPixels(const Rect& design) const {
    SDL_FRect out;
    out.x = ox + design.getMinX() * scale;
    out.y = static_cast<float>(height) - (oy + design.getMaxY() * scale);
    out.w = design.size.width * scale;
    out.h = design.size.height * scale;
    return out;
  }

  CachedTexture* textureFor(std::uint64_t key) {
    auto found = textures.find(key);
    if (found == textures.end()) return nullptr;
    found->second.lastFrame = frame;
    return &found->second;
  }

  CachedTexture* upload(std::uint64_t key, SDL_Surface* surface) {
    // Converted up front: the target's own format blits fastest in software.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, kTargetFormat, 0);
    if (!converted) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, converted);
    const bool opaque = allOpaque(converted);
    if (!texture) {
      SDL_FreeSurface(converted);
      return nullptr;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);  // scaled sprites stay smooth
    if (!target) {
      SDL_FreeSurface(converted);
      converted = nullptr;
    }
    ++uploads;
    CachedTexture& entry = textures[key];
    entry = CachedTexture{};
    entry.texture = texture;
    entry.pixels = converted;
    entry.lastFrame = frame;
    entry.opaque = opaque;
    if (entry.pixels && !opaque) entry.runs.build(entry.pixels);
    return &entry;
  }

  // New pixels of the same size into an offscreen upload, without allocating;
  // false when the upload has to be made again.
  bool replacePixels(CachedTexture& entry, const void* rgba, int width, int height) {
    if (!entry.pixels || entry.pixels->w != width || entry.pixels->h != height) return false;
    Uint32 format = 0;
    if (SDL_QueryTexture(entry.texture, &format, nullptr, nullptr, nullptr) != 0 ||
        format != kTargetFormat) {
      return false;
    }
    if (SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, kTargetFormat,
                          entry.pixels->pixels, entry.pixels->pitch) != 0 ||
        SDL_UpdateTexture(entry.texture, nullptr, entry.pixels->pixels, entry.pixels->pitch) != 0) {
      return false;
    }
    entry.opaque = allOpaque(entry.pixels);
    if (entry.opaque) {
      entry.runs = AlphaRuns();
    } else {
      entry.runs.build(entry.pixels);
    }
    ++uploads;
    return true;
  }

  // Tint, opacity and blending of one draw.
  static SDL_Texture* prepare(CachedTexture& entry, Color3B tint, std::uint8_t opacity) {
    SDL_SetTextureColorMod(entry.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(entry.texture, opacity);
    SDL_SetTextureBlendMode(
        entry.texture, entry.opaque && opacity == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return entry.texture;
  }

  void evictStale() {
    if (frame % kEvictEveryFrames != 0) return;
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.lastFrame + kEvictAfterFrames < frame) {
        it->second.destroy();
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Draws through blitPixels when the copy is unscaled into the offscreen
  // target; false leaves it to SDL.
  bool copyDirect(const CachedTexture& entry, const SDL_Rect& src, const SDL_FRect& dst,
                  Color3B tint, std::uint8_t opacity, bool flipX, bool flipY) {
    if (!target || !entry.pixels) return false;
    if (!unscaled(src, dst)) return false;
    if (src.x < 0 || src.y < 0 || src.x + src.w > entry.pixels->w ||
        src.y + src.h > entry.pixels->h) {
      return false;
    }
    SDL_RenderFlush(sdl);  // keep the order of anything SDL still holds
    const SDL_Rect clip = clips.empty() ? SDL_Rect{0, 0, width, height} : clips.back();
    SDL_Rect bounded;
    const SDL_Rect screen{0, 0, width, height};
    if (!SDL_IntersectRect(&clip, &screen, &bounded)) return true;
    blitPixels(entry.pixels, src, entry.opaque, &entry.runs, target,
               static_cast<int>(std::floor(dst.x + 0.5f)),
               static_cast<int>(std::floor(dst.y + 0.5f)), bounded, tint, opacity, flipX, flipY,
               scratch);
    return true;
  }

  // Fills through fillPixels on the offscreen target; false leaves it to SDL.
  bool fillDirect(const SDL_FRect& area, Color3B color, std::uint8_t opacity) {
    if (!target) return false;
    SDL_RenderFlush(sdl);
    const SDL_Rect rect = fillRect(area);
    SDL_Rect bounds = clips.empty() ? SDL_Rect{0, 0, width, height} : clips.back();
    const SDL_Rect screen{0, 0, width, height};
    SDL_Rect shown;
    if (!SDL_IntersectRect(&bounds, &screen, &bounds)) return true;
    if (!SDL_IntersectRect(&rect, &bounds, &shown)) return true;
    fillPixels(target, shown, color, opacity);
    return true;
  }

  std::vector<DrawItem>& listAt(std::size_t depth) {
    if (lists.size() <= depth) lists.resize(depth + 1);
    return lists[depth];
  }
};

namespace {

// Tree order: children with local z < 0, the node, then the others (the
// children vector is kept sorted by local z, then insertion). A scroll view
// below the root stands for its whole subtree.
void collect(Node* node, std::vector<DrawItem>& out, bool isRoot) {
  if (!node->isVisible()) return;
  if (!isRoot && dynamic_cast<ScrollView*>(node)) {
    out.push_back({node, true});
    return;
  }
  const std::vector<Node*>& children = node->getChildren();
  std::size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
    collect(children[i], out, false);
  }
  out.push_back({node, false});
  for (; i < children.size(); ++i) collect(children[i], out, false);
}

// Stable by global z, without allocating (lists are nearly sorted).
void sortByGlobalZ(std::vector<DrawItem>& items) {
  for (std::size_t i = 1; i < items.size(); ++i) {
    const DrawItem item = items[i];
    const float z = item.node->getGlobalZOrder();
    std::size_t j = i;
    while (j > 0 && items[j - 1].node->getGlobalZOrder() > z) {
      items[j] = items[j - 1];
      --j;
    }
    items[j] = item;
  }
}

Color4B readPixel(const SDL_Surface* surface, int x, int y) {
  if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return Color4B{0, 0, 0, 0};
  const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
  Uint32 pixel = 0;
  std::memcpy(&pixel, row + x * 4, 4);
  Color4B c;
  SDL_GetRGBA(pixel, surface->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

}  // namespace

void releaseTextureKey(std::uint64_t key) {
  for (Renderer::Impl* impl : liveRenderers()) {
    auto found = impl->textures.find(key);
    if (found == impl->textures.end()) continue;
    found->second.destroy();
    impl->textures.erase(found);
  }
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::createOffscreen(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kTargetFormat);
  if (!impl->target) {
    log("engine", "offscreen surface failed: %s", SDL_GetError());
    return nullptr;
  }
  impl->sdl = SDL_CreateSoftwareRenderer(impl->target);
  if (!impl->sdl) {
    log("engine", "software renderer failed: %s", SDL_GetError());
    return nullptr;
  }
  impl->width = width;
  impl->height = height;
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::createForWindow(void* sdlWindow) {
  auto* window = static_cast<SDL_Window*>(sdlWindow);
  if (!window) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->window = window;
  impl->sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!impl->sdl) impl->sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!impl->sdl) {
    log("engine", "window renderer failed: %s", SDL_GetError());
    return nullptr;
  }
  impl->updateOutputSize();
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

namespace {

void collectList(Renderer::Impl& impl, Node* root, std::size_t depth) {
  std::vector<DrawItem>& list = impl.listAt(depth);
  list.clear();
  collect(root, list, true);
  sortByGlobalZ(list);
}

void drawTree(Renderer& renderer, Renderer::Impl& impl, Node* root, std::size_t depth);

Rect groupRect(ScrollView* view) {
  const Size viewSize = view->getViewSize();
  return view->getNodeToWorldTransform().applyToRect(
      Rect(0.f, 0.f, viewSize.width, viewSize.height));
}

// Draws the list at depth; at the top level, items marked hidden are left out.
void drawList(Renderer& renderer, Renderer::Impl& impl, std::size_t depth) {
  const bool top = depth == 0 && !impl.hidden.empty();
  // Index, not reference: a nested group may grow `lists` and move this one.
  for (std::size_t i = 0; i < impl.lists[depth].size(); ++i) {
    if (top && impl.hidden[i]) continue;
    const DrawItem item = impl.lists[depth][i];
    if (item.group) {
      auto* view = static_cast<ScrollView*>(item.node);
      renderer.pushClip(groupRect(view));
      drawTree(renderer, impl, view, depth + 1);
      renderer.popClip();
      continue;
    }
    if (top) {
      item.node->draw(renderer, impl.contexts[i]);
      continue;
    }
    DrawContext context;
    context.world = item.node->getNodeToWorldTransform();
    context.opacity = item.node->getOpacity();
    item.node->draw(renderer, context);
  }
}

void drawTree(Renderer& renderer, Renderer::Impl& impl, Node* root, std::size_t depth) {
  collectList(impl, root, depth);
  drawList(renderer, impl, depth);
}

// Marks the top-level items that opaque pictures drawn after them hide
// completely; true when those pictures cover the whole target, so the clear
// can go too. Walks back to front, measuring each draw without making it.
bool occludeTopLevel(Renderer& renderer, Renderer::Impl& impl) {
  const std::vector<DrawItem>& list = impl.lists[0];
  impl.hidden.assign(list.size(), 0);
  impl.contexts.resize(list.size());
  impl.covers.clear();
  for (std::size_t n = list.size(); n-- > 0;) {
    const DrawItem item = list[n];
    SDL_Rect bounds{0, 0, 0, 0};
    Probe probe;
    if (item.group) {
      const SDL_FRect f = impl.toPixels(groupRect(static_cast<ScrollView*>(item.node)));
      bounds = impl.reach(f);
    } else {
      DrawContext& context = impl.contexts[n];
      context.world = item.node->getNodeToWorldTransform();
      context.opacity = item.node->getOpacity();
      impl.probe = &probe;
      item.node->draw(renderer, context);
      impl.probe = nullptr;
      bounds = probe.bounds;
    }
    if (coveredBy(bounds, impl.covers, 0)) {
      impl.hidden[n] = 1;
      if (probe.calls > 0 || item.group) ++impl.skipped;
      continue;
    }
    if (!probe.coverCandidate || probe.cover.w <= 0 || probe.cover.h <= 0) continue;
    if (probe.texture) {
      const Texture::Backend* backend = probe.texture->backend();
      CachedTexture* entry = impl.textureFor(backend->key);
      if (!entry && probe.texture->ensurePixels())
        entry = impl.upload(backend->key, backend->surface);
      if (!entry || !entry->opaque || !entry->pixels) continue;
    }
    if (impl.covers.size() < 16) impl.covers.push_back(probe.cover);
  }
  return coveredBy(SDL_Rect{0, 0, impl.width, impl.height}, impl.covers, 0);
}

// Clears and draws the director's current state, darkening last.
void drawFrame(Renderer& renderer, Renderer::Impl& impl) {
  ++impl.frame;
  impl.updateOutputSize();
  impl.updateMapping();
  impl.clips.clear();
  impl.clippedAway = false;
  SDL_RenderSetClipRect(impl.sdl, nullptr);

  const Director& director = Director::getInstance();
  Scene* scene = director.sceneToDraw();
  impl.listAt(0).clear();
  impl.hidden.clear();
  if (scene) collectList(impl, scene, 0);
  // Only the offscreen target draws opaque pictures as exact copies.
  const bool coveredWhole =
      scene && impl.occlusion && impl.target && occludeTopLevel(renderer, impl);
  if (!coveredWhole) {
    SDL_SetRenderDrawBlendMode(impl.sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(impl.sdl, 0, 0, 0, 255);
    SDL_RenderClear(impl.sdl);
  }
  if (scene) drawList(renderer, impl, 0);

  impl.clips.clear();
  impl.clippedAway = false;
  SDL_RenderSetClipRect(impl.sdl, nullptr);
  if (const std::uint8_t dark = director.transitionDarkness(); dark > 0) {
    const SDL_FRect all{0.f, 0.f, static_cast<float>(impl.width), static_cast<float>(impl.height)};
    if (!impl.fillDirect(all, Color3B::BLACK, dark)) {
      SDL_SetRenderDrawBlendMode(impl.sdl, dark == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(impl.sdl, 0, 0, 0, dark);
      SDL_RenderFillRect(impl.sdl, nullptr);
    }
  }
  SDL_RenderFlush(impl.sdl);
}

// Window mode: the back buffer is gone after present, so the frame is drawn
// again and read back before anything is shown.
SDL_Surface* capturedFrame(Renderer& renderer, Renderer::Impl& impl) {
  if (!impl.window) return impl.target;
  if (impl.capture) return impl.capture;
  drawFrame(renderer, impl);
  impl.capture = SDL_CreateRGBSurfaceWithFormat(0, impl.width, impl.height, 32, kTargetFormat);
  if (!impl.capture) return nullptr;
  if (SDL_RenderReadPixels(impl.sdl, nullptr, kTargetFormat, impl.capture->pixels,
                           impl.capture->pitch) != 0) {
    SDL_FreeSurface(impl.capture);
    impl.capture = nullptr;
  }
  return impl.capture;
}

}  // namespace

void Renderer::renderFrame() {
  Impl& impl = *impl_;
  drawFrame(*this, impl);
  if (impl.window) {
    if (impl.capture) {
      SDL_FreeSurface(impl.capture);
      impl.capture = nullptr;
    }
    SDL_RenderPresent(impl.sdl);
  }
  impl.evictStale();
}

bool Renderer::savePng(const std::string& path) {
  SDL_Surface* surface = capturedFrame(*this, *impl_);
  return surface && IMG_SavePNG(surface, path.c_str()) == 0;
}

int Renderer::pixelWidth() const { return impl_->width; }
int Renderer::pixelHeight() const { return impl_->height; }

Color4B Renderer::pixelAt(int x, int y) const {
  return readPixel(capturedFrame(const_cast<Renderer&>(*this), *impl_), x, y);
}

void Renderer::drawTexture(Texture* texture, const Rect& source, const Size& size,
                           const AffineTransform& world, Color3B tint, std::uint8_t opacity,
                           bool flipX, bool flipY) {
  Impl& impl = *impl_;
  if (!texture || opacity == 0 || !texture->backend() || impl.clippedAway) return;
  const Texture::Backend& backend = *texture->backend();
  SDL_Rect src;
  const bool whole = source.size.width <= 0.f || source.size.height <= 0.f;
  if (whole) {
    src = SDL_Rect{0, 0, texture->pixelWidth(), texture->pixelHeight()};
  } else {
    src.x = static_cast<int>(std::lround(source.origin.x));
    src.y = static_cast<int>(std::lround(source.origin.y));
    src.w = static_cast<int>(std::lround(source.size.width));
    src.h = static_cast<int>(std::lround(source.size.height));
  }
  const SDL_FRect dst = impl.toPixels(size, world);
  if (impl.probe) {
    impl.measureTexture(texture, src, dst, opacity);
    return;
  }
  CachedTexture* entry = impl.textureFor(backend.key);
  if (!entry && texture->ensurePixels()) entry = impl.upload(backend.key, backend.surface);
  if (!entry) return;
  SDL_Texture* sdlTexture = Impl::prepare(*entry, tint, opacity);
  impl.record(backend.key, src, dst, tint, opacity, flipX, flipY);
  if (impl.copyDirect(*entry, src, dst, tint, opacity, flipX, flipY)) return;
  const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  if (flip == 0) {
    SDL_RenderCopyF(impl.sdl, sdlTexture, &src, &dst);
  } else {
    SDL_RenderCopyExF(impl.sdl, sdlTexture, &src, &dst, 0.0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
  }
}

void Renderer::drawSolidRect(const Size& size, const AffineTransform& world, Color3B color,
                             std::uint8_t opacity) {
  Impl& impl = *impl_;
  if (opacity == 0 || impl.clippedAway) return;
  const SDL_FRect dst = impl.toPixels(size, world);
  if (impl.probe) {
    impl.measureFill(dst, opacity);
    return;
  }
  impl.record(0, SDL_Rect{}, dst, color, opacity, false, false);
  if (impl.fillDirect(dst, color, opacity)) return;
  SDL_SetRenderDrawBlendMode(impl.sdl, opacity == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(impl.sdl, color.r, color.g, color.b, opacity);
  SDL_RenderFillRectF(impl.sdl, &dst);
}

void Renderer::drawPixels(const void* rgba, int width, int height, const Size& size,
                          const AffineTransform& world, std::uint8_t opacity,
                          std::uint64_t cacheKey) {
  drawPixels(rgba, width, height, size, world, Color3B::WHITE, opacity, cacheKey);
}

void Renderer::drawPixels(const void* rgba, int width, int height, const Size& size,
                          const AffineTransform& world, Color3B tint, std::uint8_t opacity,
                          std::uint64_t cacheKey) {
  drawPixels(rgba, width, height, size, world, tint, opacity, cacheKey, 0);
}

void Renderer::drawPixels(const void* rgba, int width, int height, const Size& size,
                          const AffineTransform& world, Color3B tint, std::uint8_t opacity,
                          std::uint64_t cacheKey, std::uint64_t revision) {
  Impl& impl = *impl_;
  if (!rgba || width <= 0 || height <= 0 || opacity == 0 || impl.clippedAway) return;
  if (impl.probe) {
    impl.measureOther(impl.toPixels(size, world));
    return;
  }
  CachedTexture* entry = impl.textureFor(cacheKey);
  if (entry && entry->revision != revision) {
    if (impl.replacePixels(*entry, rgba, width, height)) {
      entry->revision = revision;
    } else {
      entry->destroy();
      impl.textures.erase(cacheKey);
      entry = nullptr;
    }
  }
  if (!entry) {
    // The surface only borrows the pixels for the upload.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<void*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    entry = impl.upload(cacheKey, surface);
    SDL_FreeSurface(surface);
    if (!entry) return;
    entry->revision = revision;
  }
  const SDL_FRect dst = impl.toPixels(size, world);
  impl.record(cacheKey, SDL_Rect{0, 0, width, height}, dst, tint, opacity, false, false);
  if (impl.copyDirect(*entry, SDL_Rect{0, 0, width, height}, dst, tint, opacity, false, false)) {
    return;
  }
  SDL_Texture* texture = Impl::prepare(*entry, tint, opacity);
  SDL_RenderCopyF(impl.sdl, texture, nullptr, &dst);
}

void Renderer::pushClip(const Rect& designRect) {
  Impl& impl = *impl_;
  const SDL_FRect f = impl.toPixels(designRect);
  SDL_Rect rect;
  rect.x = static_cast<int>(std::lround(f.x));
  rect.y = static_cast<int>(std::lround(f.y));
  rect.w = static_cast<int>(std::lround(f.x + f.w)) - rect.x;
  rect.h = static_cast<int>(std::lround(f.y + f.h)) - rect.y;
  if (!impl.clips.empty()) {
    SDL_Rect inter;
    if (!SDL_IntersectRect(&rect, &impl.clips.back(), &inter)) inter = SDL_Rect{0, 0, 0, 0};
    rect = inter;
  }
  impl.clips.push_back(rect);
  impl.clippedAway = rect.w <= 0 || rect.h <= 0;
  if (!impl.clippedAway) SDL_RenderSetClipRect(impl.sdl, &rect);
}

void Renderer::popClip() {
  Impl& impl = *impl_;
  if (!impl.clips.empty()) impl.clips.pop_back();
  impl.clippedAway = false;
  if (impl.clips.empty()) {
    SDL_RenderSetClipRect(impl.sdl, nullptr);
  } else {
    const SDL_Rect rect = impl.clips.back();
    impl.clippedAway = rect.w <= 0 || rect.h <= 0;
    if (!impl.clippedAway) SDL_RenderSetClipRect(impl.sdl, &rect);
  }
}

std::uint64_t Renderer::textureUploads() const { return impl_->uploads; }

void Renderer::recordDraws(std::vector<DrawRecord>* out) { impl_->records = out; }

void Renderer::setOcclusion(bool on) { impl_->occlusion = on; }

std::uint64_t Renderer::hiddenDraws() const { return impl_->skipped; }

bool Renderer::uploadedPixels(std::uint64_t key, const void*& pixels, int& width, int& height,
                              int& pitch) const {
  auto found = impl_->textures.find(key);
  if (found == impl_->textures.end() || !found->second.pixels) return false;
  const SDL_Surface* surface = found->second.pixels;
  pixels = surface->pixels;
  width = surface->w;
  height = surface->h;
  pitch = surface->pitch;
  return true;
}

std::size_t Renderer::residentTextures() const { return impl_->textures.size(); }

}  // namespace engine
