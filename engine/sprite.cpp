/*
 * Turns picture files and raw RGBA pixels into textures, keeps one texture per resolved path, and
 * gives the renderer a sprite's texture with the part to draw. A name goes from addImage to
 * Texture::load, which reads the size from the file header before anything is decoded. JPEG pixels
 * are decoded there, PNG pixels at the first ensurePixels call. The cache keeps the reference load
 * returns and sprites hold their own, so the reference count shows which textures are unused. The
 * decode counter, side limit and key counter are shared by all textures and have no lock.
 */
#include "engine/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture_backend.h"

namespace engine {

// --- Texture ----------------------------------------------------------------

Texture::Texture() : backend_(std::make_unique<Backend>()) {}

// Keys start at 1, so 0 means this texture was never given one and there is nothing to release.
Texture::~Texture() {
  if (backend_->key != 0) releaseTextureKey(backend_->key);
  if (backend_->surface) SDL_FreeSurface(backend_->surface);
}

Texture* Texture::createFromFile(const std::string& fullPath) {
  Texture* texture = load(fullPath);
  // load leaves the first reference with its caller; here the pool takes it over, so whoever keeps
  // the texture must retain it.
  if (texture) texture->autorelease();
  return texture;
}

Texture* Texture::createFromPixels(const void* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) return nullptr;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  // Copied row by row because SDL may pad the surface's rows, while the source rows are packed at
  // width * 4 bytes.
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
  // Counts attempts, so a file that fails to decode is counted too.
  ++decodeCounter;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  return rgba;
}

enum class PictureFormat { UNKNOWN, PNG, JPEG };

std::uint32_t be16(const unsigned char* at) { return (std::uint32_t{at[0]} << 8) | at[1]; }
// Big-endian, as PNG and JPEG headers store numbers: bytes 00 00 01 00 give 256.
std::uint32_t be32(const unsigned char* at) { return (be16(at) << 16) | be16(at + 2); }

// The frame size of a JPEG stream: the first start-of-frame marker, reached
// segment by segment from the file start.
bool jpegSize(std::FILE* file, std::uint32_t& width, std::uint32_t& height) {
  // Far more segments than any camera writes before its frame header.
  for (int segment = 0; segment < 4096; ++segment) {
    int c = std::fgetc(file);
    if (c != 0xFF) return false;
    while (c == 0xFF) c = std::fgetc(file);  // fill bytes
    if (c == EOF) return false;
    const int marker = c;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return false;  // image end, scan start: no frame
    unsigned char length[2];
    // A segment's length includes its own two bytes, so less than 2 is invalid and would make the
    // seek below go backwards.
    if (std::fread(length, 1, 2, file) != 2 || be16(length) < 2) return false;
    // C4, C8 and CC lie within the frame marker range but are not frame headers: Huffman tables, a
    // reserved code and arithmetic coding settings.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      unsigned char head[5];  // precision, height, width
      // 7 is the two length bytes plus the five read here. Height is stored before width.
      if (be16(length) < 7 || std::fread(head, 1, 5, file) != 5) return false;
      height = be16(head + 1);
      width = be16(head + 3);
      return true;
    }
    // The two length bytes are already read: a length of 16 skips 14 more and lands on the next
    // marker.
    if (std::fseek(file, long(be16(length)) - 2, SEEK_CUR) != 0) return false;
  }
  return false;
}

// Width and height from a PNG or JPEG file's header, without decoding it.
PictureFormat pictureSize(const std::string& path, std::uint32_t& width, std::uint32_t& height) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return PictureFormat::UNKNOWN;
  unsigned char head[24];
  // 24 bytes reach just past the PNG size: signature 0-7, chunk length 8-11, "IHDR" 12-15, width
  // 16-19, height 20-23.
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  PictureFormat format = PictureFormat::UNKNOWN;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (got == sizeof head && std::memcmp(head, kSignature, 8) == 0 &&
      std::memcmp(head + 12, "IHDR", 4) == 0) {
    format = PictureFormat::PNG;
    width = be32(head + 16);
    height = be32(head + 20);
  } else if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
    // A JPEG without a readable frame size is taken as having none.
    format = PictureFormat::JPEG;
    width = height = 0;
    // Offset 2 is just past the FF D8 start marker, where jpegSize expects the first segment. A
    // zero size makes load refuse the file.
    if (std::fseek(file, 2, SEEK_SET) != 0 || !jpegSize(file, width, height)) width = height = 0;
  }
  std::fclose(file);
  return format;
}

int pictureSideLimit = Texture::kMaxSide;

// A refused picture is asked for again by every screen that shows it.
void refuse(const std::string& path, PictureFormat format, std::uint32_t width,
            std::uint32_t height) {
  static std::set<std::string> logged;
  // insert fails for a path already in the set, so each path is logged once per run.
  if (!logged.insert(path).second) return;
  if (format == PictureFormat::UNKNOWN) {
    log("FILEIO", "picture %s is not a PNG or JPEG file; not shown", path.c_str());
  } else if (width == 0 || height == 0) {
    log("FILEIO", "picture %s has no size in its header; not shown", path.c_str());
  } else {
    log("FILEIO", "picture %s is %u x %u pixels, more than the renderer holds (%d x %d); not shown",
        path.c_str(), width, height, pictureSideLimit, pictureSideLimit);
  }
}

}  // namespace

std::uint64_t Texture::decodes() { return decodeCounter; }

bool Texture::ensurePixels() const {
  if (pending_) {
    // Cleared before decoding, so a failed picture is not decoded again at every draw; later calls
    // just return false.
    pending_ = false;
    SDL_Surface* rgba = decodeRgba(path_);
    // The header's size has already been given out for layout and source rects, so pixels of
    // another size are dropped.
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
  // Sized from the header first: a damaged pack can claim a picture of
  // gigabytes, which no renderer could draw anyway. Only formats whose size
  // can be read so are decoded at all.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const PictureFormat format = pictureSize(fullPath, width, height);
  const auto limit = static_cast<std::uint32_t>(pictureSideLimit);
  // Compared unsigned, before the casts to int below: a header claiming 4294967295 is refused here
  // instead of turning into -1.
  if (format == PictureFormat::UNKNOWN || width == 0 || height == 0 || width > limit ||
      height > limit) {
    refuse(fullPath, format, width, height);
    return nullptr;
  }
  // Nothing is decoded yet, so a non-null result does not promise pixels; damage past the header
  // shows up only in ensurePixels.
  if (format == PictureFormat::PNG) {
    auto* texture = new Texture();
    texture->width_ = static_cast<int>(width);
    texture->height_ = static_cast<int>(height);
    texture->path_ = fullPath;
    texture->pending_ = true;
    texture->backend_->key = nextTextureKey();
    return texture;
  }
  SDL_Surface* rgba = decodeRgba(fullPath);
  if (!rgba) {
    log("engine", "cannot decode %s", fullPath.c_str());
    return nullptr;
  }
  if (rgba->w != static_cast<int>(width) || rgba->h != static_cast<int>(height)) {
    log("engine", "cannot decode %s: its frame is not the size its header says", fullPath.c_str());
    SDL_FreeSurface(rgba);
    return nullptr;
  }
  auto* texture = new Texture();
  texture->width_ = rgba->w;
  texture->height_ = rgba->h;
  texture->path_ = fullPath;
  texture->backend_->surface = rgba;
  texture->backend_->key = nextTextureKey();
  return texture;
}

int Texture::maxSide() { return pictureSideLimit; }

void Texture::limitSide(int pixels) {
  // The limit only goes down: after 2048, a call with 8192 leaves 2048. Textures already loaded
  // are not checked again.
  if (pixels > 0) pictureSideLimit = std::min(pictureSideLimit, pixels);
}

// Keys are never reused, so data kept under a released key cannot be taken for a newer texture's.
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

// The returned pointer is borrowed from the cache; a caller that keeps it needs its own reference.
// Failed loads are not remembered, so the next call tries the file again.
Texture* TextureCache::addImage(std::string_view name) {
  const std::string& path = FileUtils::getInstance().resolvedPath(name);
  if (path.empty()) {
    FileUtils::getInstance().reportMissing(name, "picture");
    return nullptr;
  }
  auto found = impl_->byPath.find(path);
  if (found != impl_->byPath.end()) return found->second;
  Texture* texture = Texture::load(path);
  if (!texture) return nullptr;
  impl_->byPath.emplace(path, texture);
  return texture;
}

// Tries name as a resolved path first, then through the search paths. It never loads a picture.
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
    // A count of 1 is the cache's own reference. erase returns the next entry, so the iterator is
    // advanced only when the texture stays.
    if (it->second->getReferenceCount() == 1) {
      it->second->release();
      it = impl_->byPath.erase(it);
    } else {
      ++it;
    }
  }
}

// Drops only the cache's references. A texture still held elsewhere lives on, and a later addImage
// of its path loads a second one.
void TextureCache::removeAllTextures() {
  for (auto& [path, texture] : impl_->byPath) texture->release();
  impl_->byPath.clear();
}

std::size_t TextureCache::count() const { return impl_->byPath.size(); }

// --- Sprite -------------------------------------------------------------------

Sprite* Sprite::create(const std::string& file) {
  // Looked up before the sprite is made, so a failure leaves nothing to free.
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
  // A null result goes on to the overload below, which clears the picture and sets the size to
  // zero.
  setTexture(Director::getInstance().getTextureCache().addImage(file));
}

void Sprite::setTexture(Texture* texture) {
  texture_.reset(texture);
  // A new picture cancels an earlier rect, so setTextureRect must come after setTexture. At a
  // scale factor of 2, a picture 200 pixels wide becomes 100 units wide.
  hasRect_ = false;
  if (texture) {
    const float scale = Director::getInstance().getContentScaleFactor();
    textureRect_ = Rect(0.f, 0.f, static_cast<float>(texture->pixelWidth()) / scale,
                        static_cast<float>(texture->pixelHeight()) / scale);
  } else {
    textureRect_ = Rect();
  }
  setContentSize(textureRect_.size);
}

void Sprite::setTextureRect(const Rect& rect) {
  textureRect_ = rect;
  hasRect_ = true;
  setContentSize(rect.size);
}

// The picture fills the content size, whatever the size of its source rect. Without a texture,
// only a sprite given a rect draws, as a solid colour.
void Sprite::draw(Renderer& renderer, const DrawContext& context) {
  const Size& size = getContentSize();
  if (size.width <= 0.f || size.height <= 0.f || context.opacity == 0) return;
  if (texture_) {
    Rect source;  // empty: the whole picture
    if (hasRect_) {
      const float scale = Director::getInstance().getContentScaleFactor();
      // Back from design units to picture pixels: at a scale factor of 2, x 10 and width 50 become
      // 20 and 100.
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
