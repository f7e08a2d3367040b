// Lines of label text measured and drawn from glyphs kept between calls: the
// same HarfBuzz shaping and FreeType glyphs SDL_ttf uses, with a shaping
// buffer, glyph bitmaps and a line buffer that are reused, so a text that
// changes every frame costs no allocation once its glyphs have been seen.
// The results are SDL_ttf's to the pixel (TTF_SizeUTF8, TTF_RenderUTF8_Blended
// of one line); a font the cache cannot draw that way (bitmap-only, colour
// glyphs) answers false and the caller uses SDL_ttf itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GlyphCache {
 public:
  static GlyphCache& instance();

  // One line as SDL_ttf's blended render gives it: its size and the alpha of
  // each pixel (the colour is the same everywhere), row by row.
  struct Line {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
  };

  // The width TTF_SizeUTF8 gives for text in face `face` of the file at
  // `pixels` pixels with an outline of `outline` pixels. False when the cache
  // cannot answer for this font.
  bool measure(const std::string& path, int face, int pixels, int outline, std::string_view text,
               int& width);
  // The line TTF_RenderUTF8_Blended draws; an empty line (width 0) where it
  // draws nothing. False when the cache cannot draw it.
  bool render(const std::string& path, int face, int pixels, int outline, std::string_view text,
              Line& line);

  // Glyph bitmaps made since start: a text drawn again makes none.
  static std::uint64_t glyphsRendered();

  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  struct Impl;

 private:
  GlyphCache();
  ~GlyphCache();
  Impl* impl_;
};

}  // namespace engine
