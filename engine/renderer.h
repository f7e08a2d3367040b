// Draws the node tree with SDL2, either into an offscreen surface (headless)
// or into a window. Only renderer.cpp and the host include SDL headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/types.h"

namespace engine {

class Node;
class Texture;

class Renderer {
 public:
  // Offscreen target of width x height pixels; no display needed. nullptr
  // for an empty size.
  static std::unique_ptr<Renderer> createOffscreen(int width, int height);
  // Draws into an SDL_Window (passed as void* to keep SDL out of this header)
  // through its window surface; nullptr on failure. The design resolution is
  // letterboxed into the window's current size in pixels every frame (resizes
  // and high-density displays need nothing more). Destroy it before the window.
  static std::unique_ptr<Renderer> createForWindow(void* sdlWindow);

  // Pixels a window shows that the host hands to the display itself, where
  // that costs less than SDL's window surface.
  struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;  // origin top-left
  };
  class WindowPixels {
   public:
    virtual ~WindowPixels() = default;
    // XRGB8888 pixels for a width x height canvas, rows `pitch` bytes apart,
    // valid until the next call; nullptr when they cannot be had.
    virtual void* resize(int width, int height, int* pitch) = 0;
    // Returns once the display no longer reads what the last show() handed it,
    // so the pixels can be drawn again.
    virtual void waitUntilRead() = 0;
    // Puts these rectangles of the pixels on the screen.
    virtual void show(const PixelRect* rects, int count) = 0;
  };
  // As above, drawing in `pixels` and showing through it; SDL's window
  // surface where it fails.
  static std::unique_ptr<Renderer> createForWindow(void* sdlWindow,
                                                   std::unique_ptr<WindowPixels> pixels);
  virtual ~Renderer();

  // Renders the director's current state (scenes, transition darkening) where
  // it differs from the frame drawn last, and shows it; false, and nothing
  // drawn or shown, when every draw (picture, place, colour, clip, label text)
  // is the same as last time.
  bool renderFrame();
  // The next frame is drawn and shown whole (an exposed or resized window).
  void invalidate();
  std::uint64_t presentedFrames() const;  // frames drawn and shown so far
  // The rectangles the last drawn frame redrew, in pixels of the target
  // (origin top-left).
  std::vector<Rect> redrawnRects() const;
  std::uint64_t redrawnPixels() const;  // by every frame so far
  // The last rendered frame.
  bool savePng(const std::string& path);
  int pixelWidth() const;
  int pixelHeight() const;
  // RGBA of one pixel of the last frame (tests), origin top-left; (0, 0, 0, 0)
  // outside.
  Color4B pixelAt(int x, int y) const;

  // Used by nodes' draw(): a textured quad of the node's content rect.
  // `source` is in texture pixels, origin top-left; an empty rect means all.
  void drawTexture(Texture* texture, const Rect& source, const Size& size,
                   const AffineTransform& world, Color3B tint, std::uint8_t opacity, bool flipX,
                   bool flipY);
  void drawSolidRect(const Size& size, const AffineTransform& world, Color3B color,
                     std::uint8_t opacity);
  // Straight-alpha RGBA32 pixels drawn over the rect. The upload is cached
  // under cacheKey: a new picture must come with a new key.
  void drawPixels(const void* rgba, int width, int height, const Size& size,
                  const AffineTransform& world, std::uint8_t opacity, std::uint64_t cacheKey);
  void drawPixels(const void* rgba, int width, int height, const Size& size,
                  const AffineTransform& world, Color3B tint, std::uint8_t opacity,
                  std::uint64_t cacheKey);
  // A picture that changes under one key: a new revision replaces the upload,
  // in place when the size stays (a label's text changing every tick).
  void drawPixels(const void* rgba, int width, int height, const Size& size,
                  const AffineTransform& world, Color3B tint, std::uint8_t opacity,
                  std::uint64_t cacheKey, std::uint64_t revision);
  // As above, from straight-alpha ARGB words (0xAARRGGBB), the canvas's own
  // layout: a replaced upload is a plain copy.
  void drawArgbPixels(const std::uint32_t* argb, int width, int height, const Size& size,
                      const AffineTransform& world, Color3B tint, std::uint8_t opacity,
                      std::uint64_t cacheKey, std::uint64_t revision);
  void pushClip(const Rect& designRect);
  void popClip();

  // Pictures handed to the GPU side so far (each upload is cached by key).
  std::uint64_t textureUploads() const;
  // Uploads held now; one goes as soon as its picture or label text does.
  std::size_t residentTextures() const;

  // Top-level draws hidden entirely under opaque pictures drawn later in the
  // frame are left out, and so is the clear under a full opaque cover; the
  // pixels come out the same. Off: everything is drawn (tests compare).
  void setOcclusion(bool on);
  std::uint64_t hiddenDraws() const;  // left out so far

  // What frames draw, for benchmarks that replay a frame with plain SDL: one
  // record per picture, label or solid rect drawn, in pixels of the target.
  struct DrawRecord {
    std::uint64_t key = 0;  // 0: a solid rect
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;  // clipW 0: no clip
    Color3B tint;
    std::uint8_t opacity = 255;
    bool flipX = false;
    bool flipY = false;
  };
  void recordDraws(std::vector<DrawRecord>* out);  // nullptr stops
  // The pixels uploaded under key (offscreen: ARGB8888), or false.
  bool uploadedPixels(std::uint64_t key, const void*& pixels, int& width, int& height,
                      int& pitch) const;

  struct Impl;

 private:
  explicit Renderer(std::unique_ptr<Impl> impl);
  void drawPixelsAs(const void* pixels, bool argb, int width, int height, const Size& size,
                    const AffineTransform& world, Color3B tint, std::uint8_t opacity,
                    std::uint64_t cacheKey, std::uint64_t revision);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
