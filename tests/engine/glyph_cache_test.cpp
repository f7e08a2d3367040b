/*
 * Compares the lines of text that GlyphCache measures and renders with what SDL_ttf makes of the
 * same font file, face, size and outline, down to the alpha of each pixel. A second test reads the
 * counter of rendered glyphs to show that characters drawn before cost nothing again, and a third
 * that unusable files, faces and sizes are answered with false. The cache is a single instance
 * that the tests share, so the counter is compared as a difference, and its test uses sizes 37 and
 * 25, which the comparison does not draw.
 */
#include "engine/glyph_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace {

// The face is an index into the file, as TTF_OpenFontIndex takes it: 0 for a file with one face,
// higher for the others of a collection.
struct FontFace {
  std::string path;
  int face;
};

// The pack's two files (every face of the collection) and the system fonts a
// pack without fonts draws with.
std::vector<FontFace> fonts() {
  const std::string pack = std::string(ZARNET_ASSET_DIR) + "/fonts/";
  return {{pack + "GenShinGothic-Bold.ttf", 0},
          {pack + "mplus-1c-heavy.ttf", 0},
          {pack + "mplus-1c-heavy.ttf", 1},
          {pack + "mplus-1c-heavy.ttf", 2},
          {pack + "mplus-1c-heavy.ttf", 3},
          {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 0},
          {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0}};
}

// Texts of the kinds the game shows: money with separators and signs in every
// language, CJK and Korean, accents, kerned pairs and ligatures, spaces, a
// character the font lacks, bad UTF-8, a NUL inside, one character, nothing.
const std::vector<std::string>& texts() {
  // The no-break space text is split in two literals because b is a hex digit and would be read as
  // part of the escape before it. The text with a NUL needs its length, 8, since a plain literal
  // would end at the NUL.
  static const std::vector<std::string> list = {
      "¥1,240,945",
      "¥384/s",
      "¥384/초",
      "¥384/秒",
      "Lv.37",
      "+0%",
      "Toque ¥1,369",
      "탭 ¥1,369",
      "點擊 ¥1,369",
      "点击 ¥1,369",
      "¥18,446,744,073,709,551,615",
      "1.234.567 € · ₩1,000 · NT$1,234",
      "Aún no, héroe. ¿Confianza? ¡Sí!",
      "AVATAR Wa To fi ffi",
      "こんにちは、世界！「約會」…",
      "안녕하세요, 데이트 일자리",
      "e\xCC\x81 n\xCC\x83",  // combining accents
      "a\xC2\xA0"
      "b",  // no-break space
      "  two  spaces  ",
      " ",
      "A",
      "、",
      "\xFF\xFEok",
      std::string("cut\0here", 8),
      "",
  };
  return list;
}

class GlyphCacheTest : public ::testing::Test {
 protected:
  // The tests call SDL_ttf themselves, so it must be running first; a failed assertion here keeps
  // the test body from running.
  void SetUp() override { ASSERT_EQ(TTF_Init(), 0); }
  void TearDown() override { TTF_Quit(); }
};

TEST_F(GlyphCacheTest, MeasuresAndDrawsWhatSdlTtfDoes) {
  GlyphCache& cache = GlyphCache::instance();
  GlyphCache::Line line;
  int compared = 0;
  for (const FontFace& font : fonts()) {
    for (const int pixels : {16, 18, 22, 24, 26, 28, 36, 40, 48}) {
      for (const int outline : {0, 2, 4}) {
        TTF_Font* ttf = TTF_OpenFontIndex(font.path.c_str(), pixels, font.face);
        ASSERT_NE(ttf, nullptr) << font.path;
        TTF_SetFontOutline(ttf, outline);
        for (const std::string& text : texts()) {
          SCOPED_TRACE(font.path + " face " + std::to_string(font.face) + " " +
                       std::to_string(pixels) + " px outline " + std::to_string(outline) + " \"" +
                       text + "\"");
          int expected = 0;
          int height = 0;
          ASSERT_EQ(TTF_SizeUTF8(ttf, text.c_str(), &expected, &height), 0);
          // Starts at a value no text has, so a measure that returns true without setting the
          // width fails even for the empty text.
          int width = -1;
          // SDL_ttf gets a C string and stops at the NUL, while the cache gets the whole
          // std::string, so equal widths mean the cache has to stop there too.
          ASSERT_TRUE(cache.measure(font.path, font.face, pixels, outline, text, width));
          EXPECT_EQ(width, expected);

          ASSERT_TRUE(cache.render(font.path, font.face, pixels, outline, text, line));
          SDL_Surface* drawn =
              TTF_RenderUTF8_Blended(ttf, text.c_str(), SDL_Color{9, 99, 199, 255});
          // SDL_ttf returns no surface for a text without width, such as the empty one. The line
          // is reused from text to text, so the cache must set its width to 0 and not leave the
          // last one.
          if (!drawn) {
            EXPECT_EQ(line.width, 0);
            continue;
          }
          // This format keeps alpha in the top byte, which the shift by 24 below relies on.
          ASSERT_EQ(drawn->format->format, SDL_PIXELFORMAT_ARGB8888);
          ASSERT_EQ(line.width, drawn->w);
          ASSERT_EQ(line.height, drawn->h);
          int wrong = 0;
          for (int y = 0; y < drawn->h; ++y) {
            // Surface rows are pitch bytes apart, which may be more than four times the width; the
            // cache's alpha rows follow each other without padding.
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(drawn->pixels) + y * drawn->pitch);
            for (int x = 0; x < drawn->w; ++x) {
              // Only alpha is compared, so the colour passed to SDL_ttf does not matter. Counting
              // the differences gives one failure for a text instead of one for each pixel.
              wrong += (row[x] >> 24) != line.alpha[static_cast<std::size_t>(y) * line.width + x];
            }
          }
          EXPECT_EQ(wrong, 0) << "pixels of " << drawn->w << " x " << drawn->h;
          SDL_FreeSurface(drawn);
          ++compared;
        }
        TTF_CloseFont(ttf);
      }
    }
  }
  // Keeps the test from passing on skipped texts alone: 7 faces, 9 sizes, 3 outlines and 25 texts
  // give 4725 combinations.
  EXPECT_GT(compared, 1000);
}

TEST_F(GlyphCacheTest, ATextDrawnAgainRendersNoGlyph) {
  GlyphCache& cache = GlyphCache::instance();
  const FontFace font = fonts()[0];
  GlyphCache::Line line;
  ASSERT_TRUE(cache.render(font.path, font.face, 37, 0, "¥1,240,945", line));
  ASSERT_TRUE(cache.render(font.path, font.face, 37, 4, "¥1,240,945", line));
  ASSERT_TRUE(cache.render(font.path, font.face, 25, 0, "¥384/s", line));
  // The amounts below use only the digits 0, 1, 2, 4, 5 and 9, the comma and the yen sign, all in
  // the first amount, so the counter must stand still.
  const std::uint64_t before = GlyphCache::glyphsRendered();
  // The money ticking, with other sizes of the same face drawn in between.
  for (const char* money : {"¥1,240,954", "¥1,241,009", "¥1,240,945"}) {
    ASSERT_TRUE(cache.render(font.path, font.face, 37, 4, money, line));
    ASSERT_TRUE(cache.render(font.path, font.face, 37, 0, money, line));
    ASSERT_TRUE(cache.render(font.path, font.face, 25, 0, "¥384/s", line));
  }
  EXPECT_EQ(GlyphCache::glyphsRendered(), before);
  // The yen sign is kept from before at this size and outline, so only the 7 is new and the
  // counter rises by one.
  ASSERT_TRUE(cache.render(font.path, font.face, 37, 0, "¥7", line));
  EXPECT_EQ(GlyphCache::glyphsRendered(), before + 1);
}

TEST_F(GlyphCacheTest, AFileThatIsNoFontLeavesItToSdlTtf) {
  GlyphCache& cache = GlyphCache::instance();
  GlyphCache::Line line;
  int width = 0;
  const std::string notAFont = std::string(ZARNET_SOURCE_DIR) + "/README.md";
  // The file exists but holds no font; the nonexistent path below covers a file that cannot be
  // opened at all.
  EXPECT_FALSE(cache.measure(notAFont, 0, 24, 0, "¥1", width));
  EXPECT_FALSE(cache.render(notAFont, 0, 24, 0, "¥1", line));
  EXPECT_FALSE(cache.measure("/nonexistent/font.ttf", 0, 24, 0, "¥1", width));
  // A face the collection does not have, and sizes no face can take.
  const FontFace font = fonts()[1];
  EXPECT_FALSE(cache.measure(font.path, 9, 24, 0, "¥1", width));
  EXPECT_FALSE(cache.measure(font.path, 0, 0, 0, "¥1", width));
  EXPECT_FALSE(cache.measure(font.path, 0, -3, 0, "¥1", width));
}

}  // namespace
}  // namespace engine
