/*
 * Measures and draws single lines of text from FreeType faces, sizes and glyphs kept between
 * calls. Both entry points go through ready(), which makes the wanted size active on the face, and
 * then layout(), which shapes the text, places its glyphs and works out the line's box. Drawing
 * goes on to fetch a coverage bitmap for each placed glyph and merges it into the line, so
 * measuring alone renders nothing. The calls share one shaping buffer, one stroker, one list of
 * placed glyphs and the active size of each face, so layout() relies on the ready() just before
 * it.
 */
#include "engine/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SIZES_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace engine {

namespace {

// 26.6 fixed point to whole pixels, rounding down (negative values too).
int floor26(long v) { return static_cast<int>((v & -64) / 64); }
// Adding 63 carries a fraction into the next pixel: 65 becomes 128 and gives 2, while 64 becomes
// 127 and gives 1.
int ceil26(long v) { return floor26(v + 63); }

// What SDL_ttf loads its blended glyphs with.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL | FT_LOAD_COLOR;

// Bitmaps kept before the cache starts again (the game's texts need far less).
constexpr std::size_t kMaxBitmapBytes = 8u << 20;
// Counted apart from the bytes, because glyphs that were only measured, and blank ones, take an
// entry but no bitmap.
constexpr std::size_t kMaxGlyphs = 20000;
// Sizes kept per face; past them a size is drawn by SDL_ttf.
constexpr std::size_t kMaxSizes = 48;

// Outside the cache object, so reading it creates no cache; emptying the glyph map does not reset
// it.
std::uint64_t renderedCounter = 0;

// One size of a face: its own FreeType size and HarfBuzz font, so switching
// between label sizes keeps each one's advances (re-scaling a single font
// would load every glyph again).
struct Sized {
  int pixels = 0;
  FT_Size size = nullptr;
  hb_font_t* hb = nullptr;
  int ascent = 0;
  int height = 0;
};

// Held by unique_ptr, so its address stays the same as more faces open; glyph keys and the shaping
// memory rely on that.
struct Face {
  std::string path;
  int index = 0;
  FT_Face ft = nullptr;
  bool usable = false;
  std::vector<Sized> sizes;
  // Points into sizes and names the size active in FreeType; null when none is known to be active.
  Sized* current = nullptr;
};

// The outline is part of the key because a stroked glyph has a different bitmap for each stroke
// width.
struct GlyphKey {
  const Face* face;
  int pixels;
  int outline;
  unsigned glyph;
  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const {
    std::size_t h = std::hash<const void*>{}(k.face);
    h = h * 1000003u ^ static_cast<std::size_t>(k.pixels);
    h = h * 1000003u ^ static_cast<std::size_t>(k.outline);
    h = h * 1000003u ^ static_cast<std::size_t>(k.glyph);
    return h;
  }
};

// Filled in two stages: metrics() sets the box when a line is laid out, and bitmap() sets the rest
// the first time the glyph is drawn.
struct Glyph {
  bool ok = false;  // metrics loaded
  // The box SDL_ttf measures a line with (the unstroked glyph).
  int boxLeft = 0;
  int boxTop = 0;
  int boxWidth = 0;
  int boxRows = 0;
  // Set before the attempt, so a glyph that failed is not tried again while its entry lives.
  bool rendered = false;
  bool drawable = false;  // an 8-bit coverage bitmap, like SDL_ttf's
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> bitmap;
};

// The pointer stays valid while the glyph map grows, since its elements do not move; clearing the
// map ends it.
struct Placed {
  Glyph* glyph;
  unsigned index;
  long x;  // 26.6
  long y;
};

}  // namespace

struct GlyphCache::Impl {
  FT_Library library = nullptr;
  FT_Stroker stroker = nullptr;
  hb_buffer_t* buffer = nullptr;
  std::vector<std::unique_ptr<Face>> faces;
  std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs;
  std::size_t bitmapBytes = 0;
  std::vector<Placed> placed;
  // What the buffer holds the shaping of.
  const Face* shapedFace = nullptr;
  int shapedPixels = 0;
  std::string shapedText;

  // The line's layout, as TTF_Size_Internal computes it.
  int width = 0;
  int height = 0;
  int xstart = 0;
  int ystart = 0;

  // Nothing here throws on a library failure. Without FreeType or the buffer open() yields no
  // usable face; without the stroker just outlined drawing is refused.
  Impl() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    if (library && FT_Stroker_New(library, &stroker) != 0) stroker = nullptr;
    buffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(buffer)) {
      hb_buffer_destroy(buffer);
      buffer = nullptr;
    }
  }

  // HarfBuzz fonts hold references to their FreeType face, so they go first, then the faces, and
  // the library they came from last.
  ~Impl() {
    glyphs.clear();
    for (auto& face : faces) {
      for (Sized& sized : face->sizes) {
        if (sized.hb) hb_font_destroy(sized.hb);
      }
      if (face->ft) FT_Done_Face(face->ft);  // its sizes too
    }
    if (buffer) hb_buffer_destroy(buffer);
    if (stroker) FT_Stroker_Done(stroker);
    if (library) FT_Done_FreeType(library);
  }

  // A face that fails to open is stored as well, with usable false, so later calls do not go back
  // to the file.
  Face* open(const std::string& path, int index) {
    for (auto& face : faces) {
      if (face->index == index && face->path == path) return face.get();
    }
    auto face = std::make_unique<Face>();
    face->path = path;
    face->index = index;
    if (library && buffer && FT_New_Face(library, path.c_str(), index, &face->ft) == 0) {
      FT_Face ft = face->ft;
      // The charmap SDL_ttf picks: full Unicode first, then the BMP ones.
      FT_CharMap found = nullptr;
      for (int i = 0; i < ft->num_charmaps && !found; ++i) {
        const FT_CharMap map = ft->charmaps[i];
        if (map->platform_id == 3 && map->encoding_id == 10) found = map;
      }
      for (int i = 0; i < ft->num_charmaps && !found; ++i) {
        const FT_CharMap map = ft->charmaps[i];
        if ((map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 0)) ||
            (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0) {
          found = map;
        }
      }
      // With no match, the charmap FreeType chose on opening stays.
      if (found) FT_Set_Charmap(ft, found);
      // Bitmap-only and colour fonts stay with SDL_ttf.
      face->usable = FT_IS_SCALABLE(ft) && !FT_HAS_COLOR(ft);
    }
    faces.push_back(std::move(face));
    return faces.back().get();
  }

  // Makes the size active on the face, creating it if needed. Null means the size cannot be had
  // here: not positive, past the limit, or refused by FreeType.
  Sized* resize(Face& face, int pixels) {
    if (face.current && face.current->pixels == pixels) return face.current;
    for (Sized& sized : face.sizes) {
      if (sized.pixels != pixels) continue;
      if (FT_Activate_Size(sized.size) != 0) return nullptr;
      face.current = &sized;
      return face.current;
    }
    if (pixels <= 0 || face.sizes.size() >= kMaxSizes) return nullptr;
    Sized sized;
    sized.pixels = pixels;
    if (FT_New_Size(face.ft, &sized.size) != 0) return nullptr;
    face.current = nullptr;  // the vector may move
    // A new size is not active by itself, and FT_Set_Char_Size changes the active one. Zero
    // resolutions mean 72 dpi, where a point is a pixel, so 24 pixels are passed as 1536 in 26.6.
    if (FT_Activate_Size(sized.size) != 0 ||
        FT_Set_Char_Size(face.ft, 0, static_cast<FT_F26Dot6>(pixels) * 64, 0, 0) != 0) {
      // current stays null here, so the next call activates its size explicitly.
      FT_Done_Size(sized.size);
      return nullptr;
    }
    const FT_Fixed scale = face.ft->size->metrics.y_scale;
    // For an ascender of 1900 units in a 2048-unit em at 24 pixels, the product is 1425 in 26.6,
    // or 22.3 pixels, and the ascent becomes 23.
    sized.ascent = ceil26(FT_MulFix(face.ft->ascender, scale));
    // The descender is normally negative, so subtracting it adds its depth. The sum is rounded
    // once, not each part.
    sized.height = ceil26(FT_MulFix(face.ft->ascender - face.ft->descender, scale));
    // The font takes its scale from the size active now and loads advances through the face, so
    // shaping with it needs that same size active.
    sized.hb = hb_ft_font_create_referenced(face.ft);
    hb_ft_font_set_load_flags(sized.hb, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
    hb_ft_font_changed(sized.hb);
    face.sizes.push_back(sized);
    face.current = &face.sizes.back();
    return face.current;
  }

  Face* ready(const std::string& path, int index, int pixels) {
    // Starting again between lines, never within one: placed glyphs point into the map.
    if (bitmapBytes > kMaxBitmapBytes || glyphs.size() > kMaxGlyphs) {
      // placed may still point at the erased glyphs; layout() empties it before use. The shaping
      // buffer can stay, as it holds glyph indices and no pointers.
      glyphs.clear();
      bitmapBytes = 0;
    }
    Face* face = open(path, index);
    // usable comes first because resize() needs an open face.
    if (!face->usable || !resize(*face, pixels)) return nullptr;
    return face;  // at that size: face->current
  }

  // The glyph's metrics, loaded with the face at its size.
  Glyph* metrics(Face& face, int outline, unsigned index) {
    auto [it, added] = glyphs.try_emplace(GlyphKey{&face, face.current->pixels, outline, index});
    Glyph& glyph = it->second;
    // The entry goes in before loading, so a failed load is remembered with ok false.
    if (!added) return glyph.ok ? &glyph : nullptr;
    if (FT_Load_Glyph(face.ft, index, kLoadFlags) != 0) return nullptr;
    const FT_GlyphSlot slot = face.ft->glyph;
    glyph.boxLeft = slot->bitmap_left;
    glyph.boxTop = slot->bitmap_top;
    glyph.boxRows = static_cast<int>(slot->bitmap.rows);
    glyph.boxWidth = static_cast<int>(slot->bitmap.width);
    // All zeros mean a blank glyph or a slot without bitmap bounds, so the box comes from the
    // outline metrics. A bearing of 40 and a width of 600 in 26.6 run from pixel 0 to 10.
    if (glyph.boxLeft == 0 && glyph.boxTop == 0 && glyph.boxRows == 0 && glyph.boxWidth == 0) {
      const FT_Glyph_Metrics& m = slot->metrics;
      const int minx = floor26(m.horiBearingX);
      const int maxx = ceil26(m.horiBearingX + m.width);
      const int maxy = floor26(m.horiBearingY);
      const int miny = maxy - ceil26(m.height);
      glyph.boxLeft = minx;
      glyph.boxTop = maxy;
      glyph.boxRows = maxy - miny;
      glyph.boxWidth = maxx - minx;
    }
    glyph.ok = true;
    return &glyph;
  }

  // The glyph's coverage bitmap, stroked for an outline, as SDL_ttf renders it.
  bool bitmap(Face& face, int outline, unsigned index, Glyph& glyph) {
    if (glyph.rendered) return glyph.drawable;
    glyph.rendered = true;
    ++renderedCounter;
    // The slot holds just the last glyph loaded, which by now is usually another one.
    if (FT_Load_Glyph(face.ft, index, kLoadFlags) != 0) return false;
    const FT_GlyphSlot slot = face.ft->glyph;
    FT_Glyph stroked = nullptr;
    const FT_Bitmap* src = nullptr;
    if ((outline > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) ||
        slot->format == FT_GLYPH_FORMAT_BITMAP) {
      // Stroking and conversion replace the glyph, so they work on a copy that must be freed on
      // each way out.
      if (FT_Get_Glyph(slot, &stroked) != 0) return false;
      if (outline > 0) {
        if (!stroker) {
          FT_Done_Glyph(stroked);
          return false;
        }
        // The radius is in 26.6 too: an outline of 2 pixels is 128.
        FT_Stroker_Set(stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                       0);
        FT_Glyph_Stroke(&stroked, stroker, 1);
      }
      // On success this frees the old glyph and stores the bitmap glyph in its place; on failure
      // the old one is still ours to free.
      if (FT_Glyph_To_Bitmap(&stroked, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(stroked);
        return false;
      }
      const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(stroked);
      src = &bitmapGlyph->bitmap;
      glyph.left = bitmapGlyph->left;
      glyph.top = bitmapGlyph->top;
    } else {
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
      src = &slot->bitmap;
      glyph.left = slot->bitmap_left;
      glyph.top = slot->bitmap_top;
    }
    glyph.width = static_cast<int>(src->width);
    // Zero width counts as no rows, so a space is drawable with nothing to copy.
    glyph.rows = glyph.width == 0 ? 0 : static_cast<int>(src->rows);
    bool drawable = glyph.rows == 0 || src->pixel_mode == FT_PIXEL_MODE_GRAY;
    if (drawable && glyph.rows > 0) {
      glyph.bitmap.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
      for (int row = 0; row < glyph.rows; ++row) {
        // Rows are copied one by one because the source may be padded: with width 10 and pitch 12,
        // row 2 starts at byte 24 there and at 20 here.
        std::memcpy(&glyph.bitmap[static_cast<std::size_t>(row) * glyph.width],
                    src->buffer + static_cast<std::ptrdiff_t>(row) * src->pitch, glyph.width);
      }
      bitmapBytes += glyph.bitmap.size();
    }
    // Not earlier, since src points into this glyph.
    if (stroked) FT_Done_Glyph(stroked);
    glyph.drawable = drawable;
    return drawable;
  }

  // Shapes the text and places its glyphs the way SDL_ttf sizes a line.
  bool layout(Face& face, int outline, std::string_view text) {
    // SDL_ttf reads a C string: it ends at the first NUL.
    text = text.substr(0, text.find('\0'));
    placed.clear();
    width = height = xstart = ystart = 0;
    const Sized& sized = *face.current;
    // A label measures its line, then draws it twice (outline, text): the
    // buffer still holds the shaping of the same text at the same size.
    if (&face != shapedFace || sized.pixels != shapedPixels || text != shapedText) {
      // Clearing also resets direction and script, so both are set again. The outline is not part
      // of the test above because it does not affect shaping.
      hb_buffer_clear_contents(buffer);
      hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
      hb_buffer_set_script(buffer, HB_SCRIPT_UNKNOWN);
      hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                         static_cast<int>(text.size()));
      hb_shape(sized.hb, buffer, nullptr, 0);
      shapedFace = &face;
      shapedPixels = sized.pixels;
      shapedText.assign(text);
    }
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    long x = 0;
    long y = 0;
    int minx = 0;
    int maxx = 0;
    int miny = 0;
    // The box starts at the font's full height, so a line without tall glyphs is not shorter.
    int maxy = sized.height;
    for (unsigned g = 0; g < count; ++g) {
      // After shaping, codepoint holds a glyph index, no longer a character.
      Glyph* glyph = metrics(face, outline, info[g].codepoint);
      if (!glyph) return false;
      const long px = x + pos[g].x_offset;
      // Line coordinates run down from the top while HarfBuzz offsets run up, hence the
      // subtraction.
      const long py = y + static_cast<long>(sized.ascent) * 64 - pos[g].y_offset;
      x += pos[g].x_advance;
      y += pos[g].y_advance;
      placed.push_back({glyph, info[g].codepoint, px, py});
      const int left = floor26(px) + glyph->boxLeft;
      const int top = floor26(py) - glyph->boxTop;
      minx = std::min(minx, left);
      maxx = std::max(maxx, left + glyph->boxWidth);
      miny = std::min(miny, top);
      maxy = std::max(maxy, top + glyph->boxRows);
    }
    // The pen's end counts as well, so trailing spaces widen the line: a pen at 640 gives at least
    // 10 pixels.
    maxx = std::max(maxx, floor26(x));
    // Moves glyphs that hang out to the left or top back inside. With minx -2, maxx 50 and outline
    // 3, xstart is 5 and the width is 52 + 6 = 58.
    xstart = (minx < 0 ? -minx : 0) + outline;
    ystart = (miny < 0 ? -miny : 0) + outline;
    width = maxx - minx;
    // An empty line keeps width 0 even with an outline; render() tests for that.
    if (width != 0) width += 2 * outline;
    height = maxy - miny + 2 * outline;
    return true;
  }
};

GlyphCache& GlyphCache::instance() {
  static GlyphCache cache;
  return cache;
}

GlyphCache::GlyphCache() : impl_(new Impl) {}
GlyphCache::~GlyphCache() { delete impl_; }

std::uint64_t GlyphCache::glyphsRendered() { return renderedCounter; }

bool GlyphCache::measure(const std::string& path, int face, int pixels, int outline,
                         std::string_view text, int& width) {
  Impl& m = *impl_;
  Face* f = m.ready(path, face, pixels);
  if (!f || !m.layout(*f, outline, text)) return false;
  // Written on success only; on false the caller's value is untouched.
  width = m.width;
  return true;
}

bool GlyphCache::render(const std::string& path, int face, int pixels, int outline,
                        std::string_view text, Line& line) {
  Impl& m = *impl_;
  Face* f = m.ready(path, face, pixels);
  if (!f || !m.layout(*f, outline, text)) return false;
  // The size stays 0 until the whole line is drawn, so a failure halfway does not leave a line
  // that looks complete.
  line.width = line.height = 0;
  if (m.width == 0) return true;  // SDL_ttf draws no line of zero width
  const int w = m.width;
  const int h = m.height;
  // assign() reuses the buffer's capacity and clears the previous line.
  line.alpha.assign(static_cast<std::size_t>(w) * h, 0);
  for (const Placed& p : m.placed) {
    Glyph& glyph = *p.glyph;
    if (!m.bitmap(*f, outline, p.index, glyph)) return false;
    // A stroked bitmap starts further left by about the outline, which xstart makes up for: 3 + 10
    // - 3 puts it at 10.
    const int gx = m.xstart + floor26(p.x) + glyph.left;
    const int gy = m.ystart + floor26(p.y) - glyph.top;
    // Overlapping glyphs keep the larger coverage bits, as SDL_ttf ORs them.
    const int x0 = std::max(0, gx);
    const int x1 = std::min(w, gx + glyph.width);
    const int y0 = std::max(0, gy);
    const int y1 = std::min(h, gy + glyph.rows);
    // A blank glyph has y1 no greater than y0, so its empty bitmap is not indexed.
    for (int yy = y0; yy < y1; ++yy) {
      const std::uint8_t* src = &glyph.bitmap[static_cast<std::size_t>(yy - gy) * glyph.width];
      std::uint8_t* dst = &line.alpha[static_cast<std::size_t>(yy) * w];
      for (int xx = x0; xx < x1; ++xx) dst[xx] |= src[xx - gx];
    }
  }
  line.width = w;
  line.height = h;
  return true;
}

}  // namespace engine
