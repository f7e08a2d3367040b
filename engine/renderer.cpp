#include "engine/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/software_pixels.h"
#include "engine/sprite.h"
#include "engine/texture_backend.h"

namespace engine {

using namespace soft;

namespace {

// Uploads not drawn for this many frames are dropped (a picture that dies is
// dropped at once); the picture itself stays in the texture cache and is
// uploaded again on demand.
constexpr std::uint64_t kEvictAfterFrames = 600;
// Scanning at intervals keeps the check cheap; with both numbers an upload goes 601 to 660 frames
// after its last use.
constexpr std::uint64_t kEvictEveryFrames = 60;

// Holds a bare pointer without retaining the node, so a list is good only while the tree it was
// collected from stays unchanged.
struct DrawItem {
  Node* node;
  bool group;  // a scroll view drawn as one clipped group
};

// What one node's draw would touch, found by running it in probe mode: the
// pixels it may write, and whether it overwrites a rect completely (one
// unscaled opaque picture or one solid rect at full opacity).
struct Probe {
  // A cover needs exactly one draw: the first may set coverCandidate, and any later one clears it
  // again.
  int calls = 0;
  // Union of the reach of each measured draw, already cut to the clip and the screen.
  SDL_Rect bounds{0, 0, 0, 0};
  bool coverCandidate = false;
  SDL_Rect cover{0, 0, 0, 0};
  Texture* texture = nullptr;  // the candidate's picture; nullptr for a solid rect
};

constexpr std::uint64_t kDarkness = ~std::uint64_t{0};

// Where the engine's unscaled copies put a position.
int pixelOf(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// One draw as the frame list sees it: a frame whose list equals the last
// drawn one is not drawn again, and a changed one redraws only where its
// list differs.
struct ListedDraw {
  std::uint64_t key = 0;  // 0: a solid rect; kDarkness: the fade
  std::uint64_t revision = 0;
  SDL_Rect src{0, 0, 0, 0};
  SDL_FRect dst{0.f, 0.f, 0.f, 0.f};
  SDL_Rect clip{0, 0, 0, 0};  // clip.w 0: none
  Color3B tint;
  std::uint8_t opacity = 255;
  bool flipX = false;
  bool flipY = false;
  // Drawn by the engine's own pixel code, whose result does not depend on the
  // clip; SDL's scaled copies do, so those are redrawn whole or not at all.
  bool direct = false;
  SDL_Rect reach{0, 0, 0, 0};  // every pixel it may write
  // This frame's ARGB pixels of a changing picture (a label); valid only
  // while the frame is found, never compared.
  const Uint32* argb = nullptr;

  bool operator==(const ListedDraw& o) const { return revision == o.revision && sameDraw(o); }
  // The same draw of a picture the engine copies, whose pixels alone changed.
  bool sameButRevision(const ListedDraw& o) const {
    return revision != o.revision && key != 0 && key != kDarkness && direct && o.direct &&
           sameDraw(o);
  }
  // Everything but the revision of the pixels.
  bool sameDraw(const ListedDraw& o) const {
    return key == o.key && src.x == o.src.x && src.y == o.src.y && src.w == o.src.w &&
           src.h == o.src.h && samePlace(o) && clip.x == o.clip.x && clip.y == o.clip.y &&
           clip.w == o.clip.w && clip.h == o.clip.h && tint == o.tint && opacity == o.opacity &&
           flipX == o.flipX && flipY == o.flipY;
  }
  // A picture the engine copies unscaled lands on the whole pixel its
  // position rounds to: a walker a fraction of a pixel further draws the same.
  bool samePlace(const ListedDraw& o) const {
    if (direct && o.direct && key != 0 && key != kDarkness) {
      return pixelOf(dst.x) == pixelOf(o.dst.x) && pixelOf(dst.y) == pixelOf(o.dst.y) &&
             dst.w == o.dst.w && dst.h == o.dst.h;
    }
    return dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h;
  }
};

// Past this many separate rectangles a frame redraws their bounding box.
constexpr std::size_t kMaxDirtyRects = 8;

struct CachedTexture {
  SDL_Texture* texture = nullptr;
  SDL_Surface* pixels = nullptr;  // offscreen: the picture in the target format, for blitPixels
  std::uint64_t lastFrame = 0;
  std::uint64_t revision = 0;  // of the pixels uploaded under this key
  bool opaque = false;         // every pixel has alpha 255: copied, not blended, when fully shown
  AlphaRuns runs;              // offscreen pictures that are not opaque
  bool textureStale = false;   // pixels replaced since SDL's texture was last given them

  // Clears both pointers, so a second call does nothing.
  void destroy() {
    if (texture) SDL_DestroyTexture(texture);
    if (pixels) SDL_FreeSurface(pixels);
    texture = nullptr;
    pixels = nullptr;
  }
};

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
  Impl() {
    liveRenderers().push_back(this);
    dirty.reserve(kMaxDirtyRects + 1);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  SDL_Renderer* sdl = nullptr;
  SDL_Surface* target = nullptr;  // the canvas every frame is drawn on; owned
  SDL_Window* window = nullptr;   // window mode only, shown from the canvas; not owned
  // The window surface the canvas is drawn in, when their pixels are laid out
  // alike: a present then copies nothing. Its pixels and pitch, to see SDL
  // make it again.
  SDL_Surface* borrowed = nullptr;
  void* borrowedPixels = nullptr;
  // The host's own pixels, when it shows them itself; the canvas is drawn in them.
  std::unique_ptr<Renderer::WindowPixels> own;
  int width = 0;
  int height = 0;

  // Design space -> output pixels: x' = ox + x * scale, y' = height - (oy + y * scale).
  float scale = 1.f;
  // Width of the bars left and right (ox) and below and above (oy) the fitted canvas, in output
  // pixels.
  float ox = 0.f;
  float oy = 0.f;

  std::unordered_map<std::uint64_t, CachedTexture> textures;
  std::uint64_t frame = 0;
  std::uint64_t uploads = 0;
  std::vector<SDL_Rect> clips;
  bool clippedAway = false;                  // the current clip rect is empty
  std::vector<Uint32> scratch;               // one flipped row for blitPixels
  SDL_Surface* resampled = nullptr;          // a scaled copy before blending; owned, grows
  std::vector<std::vector<DrawItem>> lists;  // one per nesting depth, reused every frame
  // Borrowed from the caller of recordDraws; nullptr means nothing is recorded.
  std::vector<Renderer::DrawRecord>* records = nullptr;

  // Occlusion of the top-level draw list.
  bool occlusion = true;
  std::uint64_t skipped = 0;
  Probe* probe = nullptr;             // set: draws are measured, not made
  std::vector<char> hidden;           // per top-level item: fully covered
  std::vector<DrawContext> contexts;  // per top-level item
  std::vector<SDL_Rect> covers;       // opaque rects drawn later in the frame

  // Frame skipping and dirty rectangles.
  std::vector<ListedDraw>* listing = nullptr;  // set: draws are listed, not made
  std::vector<ListedDraw> shown;               // the list of the frame on the canvas
  std::vector<ListedDraw> next;                // this frame's
  std::vector<SDL_Rect> dirty;                 // what this frame redraws
  SDL_Rect base{0, 0, 0, 0};                   // what the current pass may touch
  bool full = true;                            // the next frame is drawn whole
  std::uint64_t presented = 0;
  std::uint64_t redrawn = 0;  // pixels

  SDL_Rect screen() const { return SDL_Rect{0, 0, width, height}; }
  void list(std::uint64_t key, std::uint64_t revision, const SDL_Rect& src, const SDL_FRect& dst,
            Color3B tint, std::uint8_t opacity, bool flipX, bool flipY, bool direct) {
    ListedDraw d;
    d.key = key;
    d.revision = revision;
    d.src = src;
    d.dst = dst;
    if (!clips.empty()) d.clip = clips.back();
    d.tint = tint;
    d.opacity = opacity;
    d.flipX = flipX;
    d.flipY = flipY;
    d.direct = direct;
    d.reach = reach(dst);
    listing->push_back(d);
  }

  SDL_Rect bounded() const {
    if (clips.empty()) return base;
    SDL_Rect out;
    if (!SDL_IntersectRect(&clips.back(), &base, &out)) return SDL_Rect{0, 0, 0, 0};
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

  // Runs after the probe check in each draw method, so measured draws leave no record. Without a
  // clip the clip fields keep their defaults.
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
    if (resampled) SDL_FreeSurface(resampled);
  }

  // A canvas of w x h pixels with a software renderer over it; the uploads of
  // an older one go with it.
  // over: a window surface to draw in (its pixels, not a copy), or nullptr.
  bool makeCanvas(int w, int h, SDL_Surface* over = nullptr, void* ownPixels = nullptr,
                  int ownPitch = 0) {
    for (auto& [key, entry] : textures) entry.destroy();
    textures.clear();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (target) SDL_FreeSurface(target);  // borrowed pixels stay
    sdl = nullptr;
    borrowed = nullptr;
    borrowedPixels = nullptr;
    if (ownPixels) {
      target = SDL_CreateRGBSurfaceWithFormatFrom(ownPixels, w, h, 32, ownPitch, kTargetFormat);
    } else if (over) {
      target =
          SDL_CreateRGBSurfaceWithFormatFrom(over->pixels, w, h, 32, over->pitch, kTargetFormat);
      if (target) {
        borrowed = over;
        borrowedPixels = over->pixels;
      }
    } else {
      target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kTargetFormat);
    }
    if (!target) {
      log("engine", "canvas failed: %s", SDL_GetError());
      return false;
    }
    SDL_SetSurfaceBlendMode(target, SDL_BLENDMODE_NONE);  // shown as it is
    sdl = SDL_CreateSoftwareRenderer(target);
    if (!sdl) {
      log("engine", "software renderer failed: %s", SDL_GetError());
      return false;
    }
    width = w;
    height = h;
    full = true;
    return true;
  }

  // The usual X11 surface is XRGB8888: the canvas's own layout, alpha aside.
  static bool sameLayout(const SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
           f->Bmask == 0x000000FFu && surface->pixels && !SDL_MUSTLOCK(surface);
  }

  // A window's canvas follows its size, and its surface when SDL makes it again.
  void updateOutputSize() {
    if (!window) return;
    if (own) {
      int w = 0, h = 0;
      SDL_GetWindowSizeInPixels(window, &w, &h);
      if (w > 0 && h > 0 && (w != width || h != height || !target)) makeOwnCanvas(w, h);
      if (own) return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w <= 0 || surface->h <= 0) return;
    if (surface->w != width || surface->h != height || lost(surface)) makeWindowCanvas(surface);
  }

  // The window surface the canvas is drawn in is no longer this one's pixels.
  bool lost(const SDL_Surface* surface) const {
    return borrowed && (surface != borrowed || surface->pixels != borrowedPixels ||
                        surface->pitch != target->pitch);
  }

  // A canvas in the host's pixels; SDL's window surface from now on if they fail.
  bool makeOwnCanvas(int w, int h) {
    int pitch = 0;
    void* pixels = own->resize(w, h, &pitch);  // the canvas' old pixels are gone
    if (pixels && makeCanvas(w, h, nullptr, pixels, pitch)) return true;
    log("engine", "the window's own pixels failed; drawing through SDL's window surface");
    own.reset();
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    // No window surface yet: a canvas of its own until the next present finds one.
    return surface ? makeWindowCanvas(surface) : makeCanvas(w, h);
  }

  // No picture larger than the renderer can hold.
  void limitPictures() {
    SDL_RendererInfo info;
    if (sdl && SDL_GetRendererInfo(sdl, &info) == 0) {
      if (info.max_texture_width > 0) Texture::limitSide(info.max_texture_width);
      if (info.max_texture_height > 0) Texture::limitSide(info.max_texture_height);
    }
  }

  // The display may still read the canvas the last present handed over.
  void beforeDrawing() {
    if (own) own->waitUntilRead();
  }

  // A canvas in the window's surface where their layouts agree, else its own.
  bool makeWindowCanvas(SDL_Surface* surface) {
    return makeCanvas(surface->w, surface->h, sameLayout(surface) ? surface : nullptr);
  }

  // Copies the redrawn rectangles of the canvas to the window.
  void present() {
    if (!window) return;
    if (own) {
      std::array<Renderer::PixelRect, kMaxDirtyRects> rects;  // addDirty keeps at most these
      const std::size_t count = std::min(dirty.size(), rects.size());
      for (std::size_t i = 0; i < count; ++i) {
        rects[i] = {dirty[i].x, dirty[i].y, dirty[i].w, dirty[i].h};
      }
      own->show(rects.data(), static_cast<int>(count));
      return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w != width || surface->h != height || lost(surface)) {
      // Resized since: the next frame is drawn whole at the new size, on a
      // canvas that no longer points at the surface SDL let go.
      if (borrowed) {
        if (surface && surface->w > 0 && surface->h > 0) {
          makeWindowCanvas(surface);
        } else {
          makeCanvas(width, height);
        }
      }
      full = true;
      return;
    }
    if (borrowed) {
      // Drawn in place.
    } else if (sameLayout(surface) && SDL_LockSurface(surface) == 0) {
      for (const SDL_Rect& r : dirty) {
        for (int y = r.y; y < r.y + r.h; ++y) {
          std::memcpy(
              static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch + r.x * 4,
              static_cast<const std::uint8_t*>(target->pixels) + y * target->pitch + r.x * 4,
              static_cast<std::size_t>(r.w) * 4);
        }
      }
      SDL_UnlockSurface(surface);
    } else {
      for (SDL_Rect r : dirty) {
        SDL_Rect to = r;
        SDL_BlitSurface(target, &r, surface, &to);
      }
    }
    if (dirty.size() == 1 && dirty[0].w == width && dirty[0].h == height) {
      SDL_UpdateWindowSurface(window);
    } else {
      SDL_UpdateWindowSurfaceRects(window, dirty.data(), static_cast<int>(dirty.size()));
    }
  }

  void updateMapping() {
    const Director& director = Director::getInstance();
    Size design = director.getDesignResolutionSize();
    // Falls back from the design size to the visible size and then to the output itself, which
    // gives scale 1 and no bars.
    if (design.width <= 0.f || design.height <= 0.f) design = director.getVisibleSize();
    if (design.width <= 0.f || design.height <= 0.f) {
      design = Size(static_cast<float>(width), static_cast<float>(height));
    }
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);
    // The smaller ratio fits the whole canvas. A 1280 x 720 design in a 1000 x 1000 output gets
    // min(0.78125, 1.389) = 0.78125, so it is 562.5 pixels high with ox = 0 and oy = 218.75.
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
    // Design y grows upwards and pixel y downwards, so the rect's top edge (max y) becomes the
    // pixel origin. With height 720, scale 1 and no bars, a rect from y = 100 to 150 starts at
    // pixel row 570.
    out.y = static_cast<float>(height) - (oy + design.getMaxY() * scale);
    out.w = design.size.width * scale;
    out.h = design.size.height * scale;
    return out;
  }

  // A lookup counts as a use and postpones eviction. The pointer stays good when other keys are
  // added, since unordered_map never moves its elements, but not once this key is erased.
  CachedTexture* textureFor(std::uint64_t key) {
    auto found = textures.find(key);
    if (found == textures.end()) return nullptr;
    found->second.lastFrame = frame;
    return &found->second;
  }

  // The caller keeps ownership of surface; the entry holds its own converted copy. Returns
  // nullptr, with nothing cached, if SDL can't convert or create the texture.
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
    // Direct blits need pixels in memory, which makes sense for the offscreen target alone; in
    // window mode the copy is dropped here.
    if (!target) {
      SDL_FreeSurface(converted);
      converted = nullptr;
    }
    ++uploads;
    CachedTexture& entry = textures[key];
    // Callers get here only when the key has no entry. Assigning over a live one would lose its
    // SDL handles without freeing them.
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
  bool replacePixels(CachedTexture& entry, const void* rgba, bool argb, int width, int height) {
    if (!entry.pixels || entry.pixels->w != width || entry.pixels->h != height) return false;
    Uint32 format = 0;
    if (SDL_QueryTexture(entry.texture, &format, nullptr, nullptr, nullptr) != 0 ||
        format != kTargetFormat) {
      return false;
    }
    // By hand: SDL_ConvertPixels builds (allocates) a blit map at every call.
    const auto* from = static_cast<const std::uint8_t*>(rgba);
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(entry.pixels->pixels) +
                                            y * entry.pixels->pitch);
      if (argb) {
        std::memcpy(row, from, static_cast<std::size_t>(width) * 4);
        from += static_cast<std::size_t>(width) * 4;
        continue;
      }
      for (int x = 0; x < width; ++x, from += 4) {
        row[x] = (Uint32{from[3]} << 24) | (Uint32{from[0]} << 16) | (Uint32{from[1]} << 8) |
                 Uint32{from[2]};
      }
    }
    // SDL's copy of them is brought up to date only when SDL draws it: the
    // engine's own copies read entry.pixels.
    entry.textureStale = true;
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
    if (entry.textureStale) {
      SDL_UpdateTexture(entry.texture, nullptr, entry.pixels->pixels, entry.pixels->pitch);
      entry.textureStale = false;
    }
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
        // erase returns the next element, so the loop must not step forward here as well.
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
    SDL_Rect bounded;
    if (!drawArea(bounded)) return true;
    blitPixels(entry.pixels, src, entry.opaque, &entry.runs, target, pixelOf(dst.x), pixelOf(dst.y),
               bounded, tint, opacity, flipX, flipY, scratch);
    return true;
  }

  // A scaled copy that blends. SDL's scaler and blender for these pick SIMD
  // code on x86 and other code elsewhere, which round differently; here both
  // are the engine's own, so every CPU draws the same pixels.
  bool copyScaled(const CachedTexture& entry, const SDL_Rect& src, const SDL_FRect& dst,
                  Color3B tint, std::uint8_t opacity, bool flipX, bool flipY) {
    if (!target || !entry.pixels || (entry.opaque && opacity == 255)) return false;
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > entry.pixels->w ||
        src.y + src.h > entry.pixels->h) {
      return false;
    }
    // The placement SDL's software renderer gives a float rectangle.
    const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                      static_cast<int>(dst.h)};
    SDL_Rect bounded;
    SDL_Rect seen;
    if (!drawArea(bounded) || !SDL_IntersectRect(&at, &bounded, &seen)) return true;
    // Only the part that shows is resampled; it lies within the canvas.
    if (!resampled || resampled->w < seen.w || resampled->h < seen.h) {
      const int w = std::max(seen.w, resampled ? resampled->w : 0);
      const int h = std::max(seen.h, resampled ? resampled->h : 0);
      SDL_Surface* grown = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kTargetFormat);
      if (!grown) return false;
      if (resampled) SDL_FreeSurface(resampled);
      resampled = grown;
    }
    const SDL_Rect window{seen.x - at.x, seen.y - at.y, seen.w, seen.h};
    resampleLinear(entry.pixels, src, at.w, at.h, window, flipX, flipY, resampled);
    SDL_RenderFlush(sdl);
    blitPixels(resampled, SDL_Rect{0, 0, seen.w, seen.h}, false, nullptr, target, seen.x, seen.y,
               bounded, tint, opacity, false, false, scratch);
    return true;
  }

  // The current clip within the canvas; false when it leaves nothing.
  bool drawArea(SDL_Rect& area) const {
    const SDL_Rect clip = clips.empty() ? base : clips.back();
    return SDL_IntersectRect(&clip, &base, &area) == SDL_TRUE;
  }

  // Fills through fillPixels on the offscreen target; false leaves it to SDL.
  bool fillDirect(const SDL_FRect& area, Color3B color, std::uint8_t opacity) {
    if (!target) return false;
    SDL_RenderFlush(sdl);
    const SDL_Rect rect = fillRect(area);
    SDL_Rect bounds;
    SDL_Rect inside;
    if (!drawArea(bounds) || !SDL_IntersectRect(&rect, &bounds, &inside)) return true;
    fillPixels(target, inside, color, opacity);
    return true;
  }

  // Growing the outer vector moves the lists, so a reference obtained earlier is invalid after a
  // call with a greater depth.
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
  if (!isRoot && node->isScrollView()) {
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
    // The strict comparison keeps tree order among equals. For z values 0, 1, 0 the third item
    // passes the 1 and stops behind the first 0.
    while (j > 0 && items[j - 1].node->getGlobalZOrder() > z) {
      items[j] = items[j - 1];
      --j;
    }
    items[j] = item;
  }
}

Color4B readPixel(const SDL_Surface* surface, int x, int y) {
  // A missing surface or a point outside it reads as transparent black.
  if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return Color4B{0, 0, 0, 0};
  const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
  Uint32 pixel = 0;
  // Four bytes a pixel holds because the target and the capture are both created with 32 bits;
  // memcpy avoids any alignment demand on the row.
  std::memcpy(&pixel, row + x * 4, 4);
  Color4B c;
  SDL_GetRGBA(pixel, surface->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

}  // namespace

// Visits each living renderer, since one picture may be uploaded in several. Renderers without the
// key are passed over.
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
  if (!impl->makeCanvas(width, height)) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

// The window shows a canvas drawn like the offscreen one, so a window's frames
// are the headless frames, and only the rectangles that changed are copied to it.
std::unique_ptr<Renderer> Renderer::createForWindow(void* sdlWindow) {
  auto* window = static_cast<SDL_Window*>(sdlWindow);
  if (!window) return nullptr;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) {
    log("engine", "window surface failed: %s", SDL_GetError());
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->window = window;
  if (!impl->makeWindowCanvas(surface)) return nullptr;
  impl->limitPictures();
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::createForWindow(void* sdlWindow,
                                                    std::unique_ptr<WindowPixels> pixels) {
  auto* window = static_cast<SDL_Window*>(sdlWindow);
  if (!window) return nullptr;
  if (!pixels) return createForWindow(sdlWindow);
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  auto impl = std::make_unique<Impl>();
  impl->window = window;
  impl->own = std::move(pixels);
  if (w <= 0 || h <= 0 || !impl->makeOwnCanvas(w, h)) return nullptr;
  impl->limitPictures();
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

namespace {

void collectList(Renderer::Impl& impl, Node* root, std::size_t depth) {
  std::vector<DrawItem>& list = impl.listAt(depth);
  // Clearing keeps the capacity, so a steady scene allocates nothing here.
  list.clear();
  collect(root, list, true);
  sortByGlobalZ(list);
}

void drawTree(Renderer& renderer, Renderer::Impl& impl, Node* root, std::size_t depth);

// The part of the world the view shows, in design space. It serves both as the clip for drawing
// and as the bounds in the occlusion pass.
Rect groupRect(ScrollView* view) {
  const Size viewSize = view->getViewSize();
  return view->getNodeToWorldTransform().applyToRect(
      Rect(0.f, 0.f, viewSize.width, viewSize.height));
}

// Draws the list at depth; at the top level, items marked hidden are left out.
void drawList(Renderer& renderer, Renderer::Impl& impl, std::size_t depth) {
  // hidden and contexts are filled together by occludeTopLevel. When that pass didn't run hidden
  // is empty, and each context has to be computed below.
  const bool top = depth == 0 && !impl.hidden.empty();
  // Index, not reference: a nested group may grow `lists` and move this one.
  for (std::size_t i = 0; i < impl.lists[depth].size(); ++i) {
    if (top && impl.hidden[i]) continue;
    const DrawItem item = impl.lists[depth][i];
    if (item.group) {
      auto* view = static_cast<ScrollView*>(item.node);
      // Push and pop stay paired even if the view lies outside the current clip; its draws then
      // return early through clippedAway.
      renderer.pushClip(groupRect(view));
      drawTree(renderer, impl, view, depth + 1);
      renderer.popClip();
      continue;
    }
    if (top) {
      // Reuses the transform and opacity computed while measuring.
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
  // Take a background, a full-screen opaque picture and a button, in drawing order. The button is
  // measured first and hides nothing, the picture then becomes a cover, and the background falls
  // inside it and is marked hidden.
  for (std::size_t n = list.size(); n-- > 0;) {
    const DrawItem item = list[n];
    SDL_Rect bounds{0, 0, 0, 0};
    Probe probe;
    if (item.group) {
      const SDL_FRect f = impl.toPixels(groupRect(static_cast<ScrollView*>(item.node)));
      // A group is judged by its clip rect without visiting its children. Its probe stays
      // untouched, so a group can be hidden but is never a cover.
      bounds = impl.reach(f);
    } else {
      DrawContext& context = impl.contexts[n];
      context.world = item.node->getNodeToWorldTransform();
      context.opacity = item.node->getOpacity();
      // Has to be reset right after the draw: while it is set, draw calls measure and return
      // without painting.
      impl.probe = &probe;
      item.node->draw(renderer, context);
      impl.probe = nullptr;
      bounds = probe.bounds;
    }
    if (coveredBy(bounds, impl.covers, 0)) {
      impl.hidden[n] = 1;
      // Nodes that draw nothing, such as plain containers, don't add to the count.
      if (probe.calls > 0 || item.group) ++impl.skipped;
      continue;
    }
    if (!probe.coverCandidate || probe.cover.w <= 0 || probe.cover.h <= 0) continue;
    // Whether a picture is opaque is known only once its pixels have been uploaded, so measuring
    // may trigger the upload that drawing would need anyway. A picture with any transparency is no
    // cover.
    if (probe.texture) {
      const Texture::Backend* backend = probe.texture->backend();
      CachedTexture* entry = impl.textureFor(backend->key);
      if (!entry && probe.texture->ensurePixels())
        entry = impl.upload(backend->key, backend->surface);
      if (!entry || !entry->opaque || !entry->pixels) continue;
    }
    // The cap bounds the cost of the cover tests. Leaving a cover out is harmless: less is hidden,
    // but the picture comes out the same.
    if (impl.covers.size() < 16) impl.covers.push_back(probe.cover);
  }
  return coveredBy(SDL_Rect{0, 0, impl.width, impl.height}, impl.covers, 0);
}

// A window of another aspect shows bars beside the canvas; whatever a scene
// places outside the canvas (a walker entering from off-screen) stays hidden.
void clearLetterbox(Renderer::Impl& impl) {
  // Truncates: with oy = 218.75 the bars are 218 rows high, and a bar under one pixel is not
  // painted.
  const int left = static_cast<int>(impl.ox);
  const int bottom = static_cast<int>(impl.oy);
  if (left <= 0 && bottom <= 0) return;
  SDL_SetRenderDrawBlendMode(impl.sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(impl.sdl, 0, 0, 0, 255);
  if (left > 0) {
    const SDL_Rect bars[2] = {{0, 0, left, impl.height}, {impl.width - left, 0, left, impl.height}};
    SDL_RenderFillRects(impl.sdl, bars, 2);
  }
  if (bottom > 0) {
    const SDL_Rect bars[2] = {{0, 0, impl.width, bottom},
                              {0, impl.height - bottom, impl.width, bottom}};
    SDL_RenderFillRects(impl.sdl, bars, 2);
  }
}

// The director's current state as a list of draws, nothing drawn.
void listFrame(Renderer& renderer, Renderer::Impl& impl, Scene* scene, std::uint8_t dark) {
  impl.next.clear();
  impl.base = impl.screen();
  impl.clips.clear();
  impl.clippedAway = false;
  impl.listing = &impl.next;
  if (scene) {
    collectList(impl, scene, 0);
    impl.hidden.clear();
    drawList(renderer, impl, 0);
  }
  impl.clips.clear();
  impl.clippedAway = false;
  if (dark > 0) {
    const SDL_FRect all{0.f, 0.f, static_cast<float>(impl.width), static_cast<float>(impl.height)};
    impl.list(kDarkness, 0, SDL_Rect{}, all, Color3B::BLACK, dark, false, false, true);
  }
  impl.listing = nullptr;
}

bool touches(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// Adds r to the frame's dirty rectangles, merging the ones it touches.
void addDirty(Renderer::Impl& impl, SDL_Rect r) {
  if (r.w <= 0 || r.h <= 0) return;
  std::vector<SDL_Rect>& dirty = impl.dirty;
  for (std::size_t i = 0; i < dirty.size();) {
    if (touches(dirty[i], r)) {
      unite(r, dirty[i]);
      dirty[i] = dirty.back();
      dirty.pop_back();
      i = 0;
    } else {
      ++i;
    }
  }
  dirty.push_back(r);
  if (dirty.size() > kMaxDirtyRects) {
    SDL_Rect all = dirty[0];
    for (const SDL_Rect& d : dirty) unite(all, d);
    dirty.assign(1, all);
  }
}

bool intersectsDirty(const Renderer::Impl& impl, const SDL_Rect& r) {
  for (const SDL_Rect& d : impl.dirty) {
    if (SDL_HasIntersection(&d, &r)) return true;
  }
  return false;
}

// A picture replaced in place (a label's new text) and copied unscaled where
// it was: only the pixels that differ from its upload change on the canvas.
// False when that cannot be told.
bool addChangedPixels(Renderer::Impl& impl, const ListedDraw& was, const ListedDraw& now) {
  if (!now.argb) return false;
  auto found = impl.textures.find(now.key);
  if (found == impl.textures.end()) return false;
  const CachedTexture& entry = found->second;
  const SDL_Surface* old = entry.pixels;
  if (entry.revision != was.revision || !old || old->w != now.src.w || old->h != now.src.h ||
      now.src.x != 0 || now.src.y != 0) {
    return false;
  }
  const int w = now.src.w;
  int x0 = w, x1 = -1, y0 = -1, y1 = -1;
  for (int y = 0; y < old->h; ++y) {
    const auto* a = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(old->pixels) +
                                                    y * old->pitch);
    const Uint32* b = now.argb + static_cast<std::size_t>(y) * w;
    if (std::memcmp(a, b, static_cast<std::size_t>(w) * 4) == 0) continue;
    int first = 0;
    while (a[first] == b[first]) ++first;
    int last = w - 1;
    while (a[last] == b[last]) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    if (y0 < 0) y0 = y;
    y1 = y;
  }
  if (y0 < 0) return true;  // the same pixels: nothing to redraw
  SDL_Rect changed{pixelOf(now.dst.x) + x0, pixelOf(now.dst.y) + y0, x1 - x0 + 1, y1 - y0 + 1};
  SDL_Rect inside{0, 0, 0, 0};
  if (SDL_IntersectRect(&changed, &now.reach, &inside)) addDirty(impl, inside);
  return true;
}

// Where the new list differs from the one on the canvas: the draws that
// differ, or, when draws came or went, those between the common head and tail
// of both lists, old and new. A copy SDL scales touching
// that is redrawn whole, since a clip changes its pixels.
void findDirty(Renderer::Impl& impl) {
  impl.dirty.clear();
  const SDL_Rect whole = impl.screen();
  if (impl.full) {
    impl.dirty.push_back(whole);
    return;
  }
  const std::vector<ListedDraw>& was = impl.shown;
  const std::vector<ListedDraw>& now = impl.next;
  const std::size_t n = was.size();
  const std::size_t m = now.size();
  if (n == m) {
    // The same draws in the same order: only those that differ, each with its
    // old and new reach (everything else writes what the canvas holds).
    for (std::size_t i = 0; i < n; ++i) {
      if (was[i] == now[i]) continue;
      if (was[i].sameButRevision(now[i]) && addChangedPixels(impl, was[i], now[i])) continue;
      addDirty(impl, was[i].reach);
      addDirty(impl, now[i].reach);
    }
  } else {
    std::size_t head = 0;
    while (head < n && head < m && was[head] == now[head]) ++head;
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && was[n - 1 - tail] == now[m - 1 - tail]) ++tail;
    for (std::size_t i = head; i < n - tail; ++i) addDirty(impl, was[i].reach);
    for (std::size_t i = head; i < m - tail; ++i) addDirty(impl, now[i].reach);
  }
  for (bool grew = true; grew;) {
    grew = false;
    for (const ListedDraw& d : now) {
      if (d.direct || d.reach.w <= 0 || d.reach.h <= 0 || !intersectsDirty(impl, d.reach) ||
          coveredBy(d.reach, impl.dirty, 0)) {
        continue;
      }
      addDirty(impl, d.reach);
      grew = true;
    }
  }
  long long area = 0;
  for (SDL_Rect& d : impl.dirty) {
    SDL_Rect inside{0, 0, 0, 0};
    SDL_IntersectRect(&d, &whole, &inside);
    d = inside;
    area += static_cast<long long>(d.w) * d.h;
  }
  impl.dirty.erase(std::remove_if(impl.dirty.begin(), impl.dirty.end(),
                                  [](const SDL_Rect& d) { return d.w <= 0 || d.h <= 0; }),
                   impl.dirty.end());
  // Most of the frame: one pass is cheaper than several.
  if (area * 10 >= static_cast<long long>(whole.w) * whole.h * 7) impl.dirty.assign(1, whole);
}

// Clears and draws the director's current state inside impl.base, darkening last.
void drawPass(Renderer& renderer, Renderer::Impl& impl, Scene* scene, bool coveredWhole,
              std::uint8_t dark) {
  const SDL_Rect& base = impl.base;
  impl.clips.clear();
  impl.clippedAway = false;
  SDL_RenderSetClipRect(impl.sdl, &base);
  if (!coveredWhole) {
    SDL_SetRenderDrawBlendMode(impl.sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(impl.sdl, 0, 0, 0, 255);
    if (base.w == impl.width && base.h == impl.height) {
      SDL_RenderClear(impl.sdl);
    } else {
      SDL_RenderFillRect(impl.sdl, &base);
    }
  }
  if (scene) drawList(renderer, impl, 0);

  impl.clips.clear();
  impl.clippedAway = false;
  SDL_RenderSetClipRect(impl.sdl, &base);
  clearLetterbox(impl);
  if (dark > 0) {
    const SDL_FRect all{0.f, 0.f, static_cast<float>(impl.width), static_cast<float>(impl.height)};
    if (!impl.fillDirect(all, Color3B::BLACK, dark)) {
      SDL_SetRenderDrawBlendMode(impl.sdl, dark == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(impl.sdl, 0, 0, 0, dark);
      SDL_RenderFillRect(impl.sdl, nullptr);
    }
  }
}

// Draws what changed since the frame on the canvas; false when nothing did.
bool drawFrame(Renderer& renderer, Renderer::Impl& impl) {
  impl.updateOutputSize();
  if (!impl.sdl || !impl.target) return false;
  impl.updateMapping();
  const Director& director = Director::getInstance();
  Scene* scene = director.sceneToDraw();
  const std::uint8_t dark = director.transitionDarkness();
  listFrame(renderer, impl, scene, dark);
  if (!impl.full && impl.next == impl.shown) return false;
  findDirty(impl);
  impl.shown.swap(impl.next);
  impl.full = false;
  if (impl.dirty.empty()) return false;
  ++impl.frame;

  impl.base = impl.screen();
  impl.clips.clear();
  impl.clippedAway = false;
  impl.hidden.clear();
  // The top-level list is the one listFrame collected: the tree has not changed since.
  const bool coveredWhole = scene && impl.occlusion && occludeTopLevel(renderer, impl);
  impl.beforeDrawing();
  for (const SDL_Rect& rect : impl.dirty) {
    impl.redrawn += static_cast<std::uint64_t>(rect.w) * static_cast<std::uint64_t>(rect.h);
    impl.base = rect;
    drawPass(renderer, impl, scene, coveredWhole, dark);
  }
  impl.base = impl.screen();
  impl.clips.clear();
  SDL_RenderSetClipRect(impl.sdl, nullptr);
  SDL_RenderFlush(impl.sdl);
  return true;
}

}  // namespace

bool Renderer::renderFrame() {
  Impl& impl = *impl_;
  const bool drew = drawFrame(*this, impl);
  if (drew) {
    impl.present();
    ++impl.presented;
    impl.evictStale();
  }
  return drew;
}

void Renderer::invalidate() { impl_->full = true; }

std::uint64_t Renderer::presentedFrames() const { return impl_->presented; }

std::uint64_t Renderer::redrawnPixels() const { return impl_->redrawn; }

std::vector<Rect> Renderer::redrawnRects() const {
  std::vector<Rect> out;
  for (const SDL_Rect& r : impl_->dirty) {
    out.emplace_back(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                     static_cast<float>(r.h));
  }
  return out;
}

bool Renderer::savePng(const std::string& path) {
  return impl_->target && IMG_SavePNG(impl_->target, path.c_str()) == 0;
}

int Renderer::pixelWidth() const { return impl_->width; }
int Renderer::pixelHeight() const { return impl_->height; }

Color4B Renderer::pixelAt(int x, int y) const { return readPixel(impl_->target, x, y); }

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
  if (impl.listing) {
    const bool direct = Impl::unscaled(src, dst) && src.x >= 0 && src.y >= 0 &&
                        src.x + src.w <= texture->pixelWidth() &&
                        src.y + src.h <= texture->pixelHeight();
    impl.list(backend.key, 0, src, dst, tint, opacity, flipX, flipY, direct);
    return;
  }
  CachedTexture* entry = impl.textureFor(backend.key);
  if (!entry && texture->ensurePixels()) entry = impl.upload(backend.key, backend.surface);
  if (!entry) return;
  impl.record(backend.key, src, dst, tint, opacity, flipX, flipY);
  if (impl.copyDirect(*entry, src, dst, tint, opacity, flipX, flipY)) return;
  if (impl.copyScaled(*entry, src, dst, tint, opacity, flipX, flipY)) return;
  SDL_Texture* sdlTexture = Impl::prepare(*entry, tint, opacity);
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
  if (impl.listing) {
    impl.list(0, 0, SDL_Rect{}, dst, color, opacity, false, false, true);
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
  // Passes the same revision each time, so pixels once uploaded under cacheKey are reused even if
  // the buffer changes. Callers with changing pixels need the overload that takes a revision.
  drawPixels(rgba, width, height, size, world, tint, opacity, cacheKey, 0);
}

void Renderer::drawPixels(const void* rgba, int width, int height, const Size& size,
                          const AffineTransform& world, Color3B tint, std::uint8_t opacity,
                          std::uint64_t cacheKey, std::uint64_t revision) {
  drawPixelsAs(rgba, false, width, height, size, world, tint, opacity, cacheKey, revision);
}

void Renderer::drawArgbPixels(const std::uint32_t* argb, int width, int height, const Size& size,
                              const AffineTransform& world, Color3B tint, std::uint8_t opacity,
                              std::uint64_t cacheKey, std::uint64_t revision) {
  drawPixelsAs(argb, true, width, height, size, world, tint, opacity, cacheKey, revision);
}

void Renderer::drawPixelsAs(const void* rgba, bool argb, int width, int height, const Size& size,
                            const AffineTransform& world, Color3B tint, std::uint8_t opacity,
                            std::uint64_t cacheKey, std::uint64_t revision) {
  Impl& impl = *impl_;
  if (!rgba || width <= 0 || height <= 0 || opacity == 0 || impl.clippedAway) return;
  if (impl.probe) {
    impl.measureOther(impl.toPixels(size, world));
    return;
  }
  if (impl.listing) {
    const SDL_Rect src{0, 0, width, height};
    const SDL_FRect dst = impl.toPixels(size, world);
    impl.list(cacheKey, revision, src, dst, tint, opacity, false, false, Impl::unscaled(src, dst));
    if (argb) impl.listing->back().argb = static_cast<const Uint32*>(rgba);
    return;
  }
  CachedTexture* entry = impl.textureFor(cacheKey);
  if (entry && entry->revision != revision) {
    if (impl.replacePixels(*entry, rgba, argb, width, height)) {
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
        const_cast<void*>(rgba), width, height, 32, width * 4,
        argb ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    entry = impl.upload(cacheKey, surface);
    SDL_FreeSurface(surface);
    if (!entry) return;
    entry->revision = revision;
  }
  const SDL_FRect dst = impl.toPixels(size, world);
  impl.record(cacheKey, SDL_Rect{0, 0, width, height}, dst, tint, opacity, false, false);
  const SDL_Rect whole{0, 0, width, height};
  if (impl.copyDirect(*entry, whole, dst, tint, opacity, false, false) ||
      impl.copyScaled(*entry, whole, dst, tint, opacity, false, false)) {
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
  const SDL_Rect& outer = impl.clips.empty() ? impl.base : impl.clips.back();
  SDL_Rect inter;
  if (!SDL_IntersectRect(&rect, &outer, &inter)) inter = SDL_Rect{0, 0, 0, 0};
  rect = inter;
  impl.clips.push_back(rect);
  impl.clippedAway = rect.w <= 0 || rect.h <= 0;
  if (!impl.clippedAway) SDL_RenderSetClipRect(impl.sdl, &rect);
}

void Renderer::popClip() {
  Impl& impl = *impl_;
  if (!impl.clips.empty()) impl.clips.pop_back();
  impl.clippedAway = false;
  if (impl.clips.empty()) {
    SDL_RenderSetClipRect(impl.sdl, &impl.base);
  } else {
    const SDL_Rect rect = impl.clips.back();
    impl.clippedAway = rect.w <= 0 || rect.h <= 0;
    if (!impl.clippedAway) SDL_RenderSetClipRect(impl.sdl, &rect);
  }
}

// A running total that also counts pixels replaced in place.
std::uint64_t Renderer::textureUploads() const { return impl_->uploads; }

// Draws are appended and the vector is never cleared here. It must outlive the recording, which
// nullptr ends.
void Renderer::recordDraws(std::vector<DrawRecord>* out) { impl_->records = out; }

void Renderer::setOcclusion(bool on) {
  if (impl_->occlusion != on) impl_->full = true;
  impl_->occlusion = on;
}

// Counts top-level items left out, added up over frames; a hidden scroll view counts as one.
std::uint64_t Renderer::hiddenDraws() const { return impl_->skipped; }

// Offscreen only: without kept pixels it returns false and leaves the outputs alone. The pointer
// is borrowed and ends with the upload, and asking doesn't count as a use for eviction.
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
