/*
 * Loads pictures, shares them by resolved path and hands them to the renderer as sprites. A sprite
 * asks the TextureCache for a file; on a miss Texture::load reads just the size of a PNG and puts
 * off decoding until ensurePixels, while other pictures are decoded at once. Textures are
 * reference counted: the cache owns one reference per entry, and a count of 1 marks an entry
 * nobody else holds. Each loaded texture gets a fresh key, which its destructor releases so that
 * renderers drop their uploads.
 */
#include "engine/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture_backend.h"

namespace engine {

// --- Texture ----------------------------------------------------------------

Texture::Texture() : backend_(std::make_unique<Backend>()) {}

Texture::~Texture() {
  // Key 0 means none was given out, as nextTextureKey starts at 1.
  if (backend_->key != 0) releaseTextureKey(backend_->key);
  if (backend_->surface) SDL_FreeSurface(backend_->surface);
}

Texture* Texture::createFromFile(const std::string& fullPath) {
  Texture* texture = load(fullPath);
  // load hands over the first reference; the pool takes it here, so a caller that wants to keep
  // the texture must retain it.
  if (texture) texture->autorelease();
  return texture;
}

Texture* Texture::createFromPixels(const void* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) return nullptr;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  // Copied row by row because the surface's pitch may be larger than width * 4, while the input
  // rows are packed tightly.
  for (int y = 0; y < height; ++y) {
    std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                static_cast<const std::uint8_t*>(rgba) + y * width * 4,
                static_cast<std::size_t>(width) * 4);
  }
  auto* texture = new Texture();
  texture->width_ = width;
  texture->height_ = height;
  texture->backend_->surface = surface;
  texture->backend_->key = nextTextureKey();
  texture->autorelease();
  return texture;
}

namespace {

std::uint64_t decodeCounter = 0;

SDL_Surface* decodeRgba(const std::string& path) {
  // Counted before loading, so failed attempts are included.
  ++decodeCounter;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  return rgba;
}

// Width and height from a PNG file's header, without decoding it.
bool pngSize(const std::string& path, int& width, int& height) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  // Covers the 8 signature bytes, the 4-byte chunk length, "IHDR", and width and height at offsets
  // 16 and 20.
  unsigned char head[24];
  const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
  std::fclose(file);
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!read || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) {
    return false;
  }
  // PNG stores numbers with the high byte first: 00 00 02 80 reads as 640.
  auto be32 = [&](int at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
           (std::uint32_t{head[at + 2]} << 8) | head[at + 3];
  };
  const std::uint32_t w = be32(16);
  const std::uint32_t h = be32(20);
  // Refusing a size here does not reject the picture: load then falls back to decoding it at once.
  // width and height stay untouched on every failure.
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace

std::uint64_t Texture::decodes() { return decodeCounter; }

bool Texture::ensurePixels() const {
  if (pending_) {
    // Cleared before the attempt, so a broken file is decoded and logged once; later calls just
    // return false.
    pending_ = false;
    SDL_Surface* rgba = decodeRgba(path_);
    // The size from the header has already been given out through pixelWidth and pixelHeight, so
    // pixels of another size, as from a file changed since, are refused.
    if (rgba && (rgba->w != width_ || rgba->h != height_)) {
      SDL_FreeSurface(rgba);
      rgba = nullptr;
    }
    if (!rgba) log("engine", "cannot decode %s", path_.c_str());
    backend_->surface = rgba;
  }
  return backend_->surface != nullptr;
}

Texture* Texture::load(const std::string& fullPath) {
  if (fullPath.empty()) return nullptr;
  int width = 0;
  int height = 0;
  // A good header is enough to succeed here; damage further into the file shows only in
  // ensurePixels.
  if (pngSize(fullPath, width, height)) {
    auto* texture = new Texture();
    texture->width_ = width;
    texture->height_ = height;
    texture->path_ = fullPath;
    texture->pending_ = true;
    texture->backend_->key = nextTextureKey();
    return texture;
  }
  SDL_Surface* rgba = decodeRgba(fullPath);
  if (!rgba) return nullptr;
  auto* texture = new Texture();
  texture->width_ = rgba->w;
  texture->height_ = rgba->h;
  texture->path_ = fullPath;
  texture->backend_->surface = rgba;
  texture->backend_->key = nextTextureKey();
  return texture;
}

std::uint64_t nextTextureKey() {
  static std::uint64_t counter = 0;
  return ++counter;
}

// --- TextureCache ---------------------------------------------------------------

struct TextureCache::Impl {
  std::map<std::string, Texture*> byPath;  // each holds one reference
};

TextureCache::TextureCache() : impl_(std::make_unique<Impl>()) {}

TextureCache::~TextureCache() { removeAllTextures(); }

// Names that resolve to the same path share one texture. The returned pointer is borrowed: the
// cache's reference keeps it alive only until a purge. Failures are not remembered, so the next
// call tries again.
Texture* TextureCache::addImage(std::string_view name) {
  const std::string& path = FileUtils::getInstance().resolvedPath(name);
  if (path.empty()) return nullptr;
  auto found = impl_->byPath.find(path);
  if (found != impl_->byPath.end()) return found->second;
  Texture* texture = Texture::load(path);
  if (!texture) return nullptr;
  impl_->byPath.emplace(path, texture);
  return texture;
}

// Takes either a full path, as stored, or a name to resolve, and does not load anything.
Texture* TextureCache::getTextureForKey(const std::string& name) const {
  auto found = impl_->byPath.find(name);
  if (found == impl_->byPath.end() && FileUtils::getInstance().isFileExist(name)) {
    // Probed first: asking the cache is not a missing asset.
    found = impl_->byPath.find(FileUtils::getInstance().resolvedPath(name));
  }
  return found == impl_->byPath.end() ? nullptr : found->second;
}

void TextureCache::removeUnusedTextures() {
  for (auto it = impl_->byPath.begin(); it != impl_->byPath.end();) {
    // The one reference left is the cache's own, so release destroys the texture; the entry goes
    // right after, before its dangling pointer can be used.
    if (it->second->getReferenceCount() == 1) {
      it->second->release();
      it = impl_->byPath.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::removeAllTextures() {
  // Gives up just the cache's references. Textures still held elsewhere live on, but a later
  // addImage of the same path loads a second copy.
  for (auto& [path, texture] : impl_->byPath) texture->release();
  impl_->byPath.clear();
}

std::size_t TextureCache::count() const { return impl_->byPath.size(); }

// --- Sprite -------------------------------------------------------------------

Sprite* Sprite::create(const std::string& file) {
  // Fetched first, so that a missing picture leaves no half-made sprite behind.
  Texture* texture = Director::getInstance().getTextureCache().addImage(file);
  if (!texture) return nullptr;
  auto* sprite = new Sprite();
  sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
  sprite->setTexture(texture);
  sprite->autorelease();
  return sprite;
}

Sprite* Sprite::create() {
  auto* sprite = new Sprite();
  sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
  sprite->autorelease();
  return sprite;
}

void Sprite::setTexture(std::string_view file) {
  setTexture(Director::getInstance().getTextureCache().addImage(file));
}

void Sprite::setTexture(Texture* texture) {
  texture_.reset(texture);
  // A new picture is shown whole, so a part chosen with setTextureRect has to be set again
  // afterwards.
  hasRect_ = false;
  if (texture) {
    const float scale = Director::getInstance().getContentScaleFactor();
    // A picture of 200 x 100 pixels at scale factor 2 gets a size of 100 x 50.
    textureRect_ = Rect(0.f, 0.f, static_cast<float>(texture->pixelWidth()) / scale,
                        static_cast<float>(texture->pixelHeight()) / scale);
  } else {
    textureRect_ = Rect();
  }
  setContentSize(textureRect_.size);
}

void Sprite::setTextureRect(const Rect& rect) {
  textureRect_ = rect;
  // With a picture this selects the part to draw; without one it is what makes draw paint a solid
  // rectangle.
  hasRect_ = true;
  setContentSize(rect.size);
}

void Sprite::draw(Renderer& renderer, const DrawContext& context) {
  const Size& size = getContentSize();
  if (size.width <= 0.f || size.height <= 0.f || context.opacity == 0) return;
  if (texture_) {
    Rect source;  // empty: the whole picture
    if (hasRect_) {
      const float scale = Director::getInstance().getContentScaleFactor();
      // Back from design units to picture pixels: an x of 10 at scale factor 2 is column 20. The
      // drawn size comes from the content size instead, so changing that later stretches the
      // picture.
      source = Rect(textureRect_.origin.x * scale, textureRect_.origin.y * scale,
                    textureRect_.size.width * scale, textureRect_.size.height * scale);
    }
    renderer.drawTexture(texture_.get(), source, size, context.world, getColor(), context.opacity,
                         flippedX_, flippedY_);
  } else if (hasRect_) {
    renderer.drawSolidRect(size, context.world, getColor(), context.opacity);
  }
}

}  // namespace engine
