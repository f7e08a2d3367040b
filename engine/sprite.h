// Sprites and the texture cache. Pictures are loaded through FileUtils search
// paths; a picture of P pixels has a content size of P / content scale factor.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/node.h"

namespace engine {

class Texture : public Ref {
 public:
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  const std::string& path() const { return path_; }  // full path it was loaded from
  // Backend data (an SDL surface and per-renderer textures), owned here. A
  // PNG file is measured when loaded and decoded when first drawn, so
  // pictures that are never shown cost no decoding.
  struct Backend;
  Backend* backend() const { return backend_.get(); }
  // Decodes the pixels if still pending; false when there are none.
  bool ensurePixels() const;
  // Picture files decoded since start (benchmarks and tests).
  static std::uint64_t decodes();
  // The largest picture or label raster side, in pixels, that every renderer
  // in use can hold: phone GPUs commonly take 4096, and the software renderer
  // keeps copies of each picture in memory. Larger pictures are not loaded.
  static constexpr int kMaxSide = 4096;
  static int maxSide();
  // A renderer that holds less lowers the limit for the rest of the run.
  static void limitSide(int pixels);

  static Texture* createFromFile(const std::string& fullPath);  // nullptr on failure
  // Wraps RGBA32 pixels (copied); for generated pictures such as particle dots.
  static Texture* createFromPixels(const void* rgba, int width, int height);
  ~Texture() override;

 private:
  Texture();
  // Like createFromFile but returns the object's first reference to the caller
  // instead of the autorelease pool, so the cache can tell when it is unused.
  static Texture* load(const std::string& fullPath);
  friend class TextureCache;
  int width_ = 0;
  int height_ = 0;
  std::string path_;
  std::unique_ptr<Backend> backend_;
  mutable bool pending_ = false;  // pixels not decoded yet
};

// One texture per resolved path until purged while unused.
class TextureCache {
 public:
  // Resolves name through the search paths; nullptr when absent or unreadable.
  Texture* addImage(std::string_view name);
  Texture* getTextureForKey(const std::string& name) const;
  void removeUnusedTextures();  // drops textures only the cache holds
  void removeAllTextures();
  std::size_t count() const;

  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class Sprite : public Node {
 public:
  // nullptr when the picture cannot be found or loaded.
  static Sprite* create(const std::string& file);
  // An empty sprite: no picture, size (0, 0). With setTextureRect it draws a
  // solid rectangle in its colour (used for covers, dim layers, tap areas).
  static Sprite* create();
  // Changes the picture in place through the cache; the content size follows.
  // A missing file leaves the sprite without picture.
  void setTexture(std::string_view file);
  void setTexture(Texture* texture);
  Texture* getTexture() const { return texture_.get(); }
  void setTextureRect(const Rect& rect);  // design units
  void setFlippedX(bool flipped) { flippedX_ = flipped; }
  bool isFlippedX() const { return flippedX_; }
  void setFlippedY(bool flipped) { flippedY_ = flipped; }
  bool isFlippedY() const { return flippedY_; }

  void draw(Renderer& renderer, const DrawContext& context) override;

 protected:
  Sprite() = default;
  RefPtr<Texture> texture_;
  Rect textureRect_;  // design units; the whole picture by default
  bool hasRect_ = false;
  bool flippedX_ = false;
  bool flippedY_ = false;
};

}  // namespace engine
