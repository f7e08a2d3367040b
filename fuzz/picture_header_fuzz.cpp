// The picture loader over any file content: a picture is refused or taken at
// a size every renderer holds, and only such a picture is decoded.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "engine/sprite.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = (fuzz::scratchDir() / "picture").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  engine::TextureCache cache;
  const std::uint64_t decodes = engine::Texture::decodes();
  engine::Texture* texture = cache.addImage(path);
  if (texture) {
    fuzz::check(texture->pixelWidth() > 0 && texture->pixelWidth() <= engine::Texture::maxSide() &&
                    texture->pixelHeight() > 0 &&
                    texture->pixelHeight() <= engine::Texture::maxSide(),
                "a loaded picture fits every renderer");
    texture->ensurePixels();  // decodes at most this one picture
    fuzz::check(engine::Texture::decodes() <= decodes + 1, "one decode at most");
  }
  return 0;
}
