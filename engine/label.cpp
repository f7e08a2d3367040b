#include "engine/label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/glyph_cache.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture_backend.h"

namespace engine {

namespace {

// Used only when neither the named font nor the default font is among the
// assets (a pack without fonts): Noto Sans CJK (Debian package fonts-noto-cjk)
// covers Latin, Japanese, Korean and Chinese; DejaVu is the last resort.
constexpr const char* kSystemFonts[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

// Whether the file is a font collection: by its header, since a pack may ship
// one under a ".ttf" name.
bool isCollectionFile(const std::string& path) {
  char magic[4] = {};
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) return false;
  const bool read = SDL_RWread(file, magic, 1, 4) == 4;
  SDL_RWclose(file);
  return read && std::memcmp(magic, "ttcf", 4) == 0;
}

// The face of a font collection that draws the device language's glyph forms:
// Noto Sans CJK holds JP, KR, SC, TC and HK faces (in that order) of the same
// characters, and Chinese readers expect their own shapes of shared ideographs.
int languageFace() {
  const Application* app = Application::getInstance();
  const LanguageType language =
      app ? app->getCurrentLanguage() : languageFromCode(getPlatformConfig().language);
  switch (language) {
    case LanguageType::KOREAN:
      return 1;
    case LanguageType::SIMPLIFIED_CHINESE:
    case LanguageType::CHINESE:
      return 2;
    case LanguageType::TRADITIONAL_CHINESE:
      return 3;
    default:
      return 0;
  }
}

// One open font per (file, face, outline pixels), resized for each size:
// opening a face parses the file, a resize only scales it. SDL_ttf keeps the
// outline as font state, so each outline width is a font of its own. Closed
// at exit.
class FontCache {
 public:
  static FontCache& instance() {
    static FontCache cache;
    return cache;
  }

  // The font at the size asked for; it keeps that size until the next get()
  // of the same file and outline.
  TTF_Font* get(const std::string& path, int pixels, int outline) {
    if (!ready_) return nullptr;
    const int face = collection(path) ? languageFace() : 0;
    for (Open& open : open_) {
      if (open.face != face || open.outline != outline || open.path != path) continue;
      if (!open.font) return nullptr;
      if (open.pixels != pixels && TTF_SetFontSize(open.font, pixels) != 0) return nullptr;
      open.pixels = pixels;
      return open.font;
    }
    int opened = face;
    TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pixels, face);
    if (!font && face != 0) {
      font = TTF_OpenFontIndex(path.c_str(), pixels, 0);
      opened = 0;
    }
    if (font && outline > 0) TTF_SetFontOutline(font, outline);
    open_.push_back({path, face, opened, outline, pixels, font});  // a failure is remembered too
    return font;
  }

  // The face of the file get() opened for the language (0 when the file has
  // no such face).
  int openedFace(const std::string& path) {
    const int face = collection(path) ? languageFace() : 0;
    for (const Open& open : open_) {
      if (open.face == face && open.outline == 0 && open.path == path) return open.opened;
    }
    return face;
  }

  // The font at whatever size it has: for questions a size does not change.
  TTF_Font* anySize(const std::string& path) {
    const int face = collection(path) ? languageFace() : 0;
    for (const Open& open : open_) {
      if (open.face == face && open.outline == 0 && open.path == path) return open.font;
    }
    return get(path, 16, 0);
  }

  // The font file for a name: the asset when it exists and opens, else the
  // default font's asset, else (a pack without fonts) the first system font
  // that opens. Remembered per name until the asset lookups are forgotten:
  // every relayout asks again.
  const std::string& resolve(const std::string& name, int pixels) {
    const std::uint64_t generation = FileUtils::getInstance().lookupGeneration();
    if (generation != generation_) {
      resolved_.clear();
      generation_ = generation;
    }
    auto found = resolved_.find(std::string_view(name));
    if (found != resolved_.end()) return found->second;
    return resolved_.emplace(name, search(name, pixels)).first->second;
  }

  void setDefaultFont(const std::string& name) {
    defaultFont_ = name;
    resolved_.clear();
  }

  std::vector<std::string> openFiles() const {
    std::vector<std::string> files;
    for (const Open& open : open_) {
      if (open.font && std::find(files.begin(), files.end(), open.path) == files.end()) {
        files.push_back(open.path);
      }
    }
    return files;
  }

  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

 private:
  struct Open {
    std::string path;
    int face;
    int opened;  // the face read: face, or 0 when the file has no such face
    int outline;
    int pixels;
    TTF_Font* font;
  };

  FontCache() {
    ready_ = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!ready_) log("engine", "TTF_Init failed: %s", TTF_GetError());
  }
  ~FontCache() {
    for (Open& open : open_) {
      if (open.font) TTF_CloseFont(open.font);
    }
    if (ready_) TTF_Quit();
  }

  bool collection(const std::string& path) {
    auto found = collections_.find(std::string_view(path));
    if (found == collections_.end()) {
      found = collections_.emplace(path, isCollectionFile(path)).first;
    }
    return found->second;
  }

  std::string search(const std::string& name, int pixels) {
    auto& files = FileUtils::getInstance();
    for (const std::string* asset : {&name, static_cast<const std::string*>(&defaultFont_)}) {
      if (asset->empty()) continue;
      const std::string& path = files.resolvedPath(*asset);
      if (!path.empty() && get(path, pixels, 0)) return path;
    }
    for (const char* path : kSystemFonts) {
      if (!get(path, pixels, 0)) continue;
      if (!warned_) {
        log("engine", "no font \"%s\" in the asset pack: drawing with %s", name.c_str(), path);
        warned_ = true;
      }
      return path;
    }
    return "";
  }

  bool ready_ = false;
  bool warned_ = false;
  std::vector<Open> open_;
  std::map<std::string, bool, std::less<>> collections_;
  std::map<std::string, std::string, std::less<>> resolved_;  // font name -> file
  std::string defaultFont_;
  std::uint64_t generation_ = 0;
};

std::uint64_t rasterCounter = 0;
std::uint64_t measureCounter = 0;

// Decodes one UTF-8 code point at i; returns its byte length (1 for bad bytes).
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t len = 1;
  if (c >= 0xF0) {
    len = 4;
    cp = c & 0x07u;
  } else if (c >= 0xE0) {
    len = 3;
    cp = c & 0x0Fu;
  } else if (c >= 0xC0) {
    len = 2;
    cp = c & 0x1Fu;
  } else {
    cp = c;
    return 1;
  }
  if (i + len > s.size()) {
    cp = c;
    return 1;
  }
  for (std::size_t k = 1; k < len; ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
  }
  return len;
}

// Scripts written without spaces, where a line may break between any two
// characters. Korean is not among them: it spaces its words and a line breaks
// between words, as in Latin text.
bool isCjk(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) ||  // radicals, kana, CJK symbols, ideographs
         (cp >= 0xF900 && cp <= 0xFAFF) ||  // compatibility ideographs
         (cp >= 0xFF00 && cp <= 0xFFEF) ||  // full-width forms
         (cp >= 0x20000 && cp <= 0x2FFFF);  // extension ideographs
}

// Characters a line must not start with (closing marks, small kana marks).
bool noBreakBefore(char32_t cp) {
  static constexpr char32_t kMarks[] = {
      U'、', U'。', U'，', U'．', U'・', U'：', U'；', U'？', U'！', U'ー', U'）', U'］', U'｝',
      U'」', U'』', U'〉', U'》', U'】', U'〕', U'’',  U'”',  U'…',  U'‥',  U'ぁ', U'ぃ', U'ぅ',
      U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ッ', U'ャ',
      U'ュ', U'ョ', U'々', U',',  U'.',  U'!',  U'?',  U')',  U':',  U';'};
  return std::find(std::begin(kMarks), std::end(kMarks), cp) != std::end(kMarks);
}

int textWidth(TTF_Font* font, const std::string& text) {
  if (text.empty()) return 0;
  int w = 0;
  int h = 0;
  if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

// A label's font: measured and drawn through the glyph cache, and through
// SDL_ttf where the cache cannot give SDL_ttf's result.
struct TextFont {
  TTF_Font* font;
  const std::string& path;
  int face;
  int pixels;

  int width(const std::string& text) const {
    if (text.empty()) return 0;
    int w = 0;
    if (GlyphCache::instance().measure(path, face, pixels, 0, text, w)) return w;
    return textWidth(font, text);
  }
};

// The label's raster is kept in the canvas's own layout (ARGB words, straight
// alpha), so an upload is a plain copy.
inline std::uint32_t packArgb(unsigned r, unsigned g, unsigned b, unsigned a) {
  return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) |
         std::uint32_t{b};
}

// Straight-alpha "over" of an RGBA32 or ARGB8888 surface onto the raster at
// (x, y); alphaScale (0-255) fades the source.
void compositeOver(std::vector<std::uint32_t>& dst, int dstW, int dstH, SDL_Surface* src, int x,
                   int y, unsigned alphaScale) {
  const bool argb = src->format->format == SDL_PIXELFORMAT_ARGB8888;
  for (int sy = 0; sy < src->h; ++sy) {
    const int dy = y + sy;
    if (dy < 0 || dy >= dstH) continue;
    const auto* row = static_cast<const std::uint8_t*>(src->pixels) + sy * src->pitch;
    for (int sx = 0; sx < src->w; ++sx) {
      const int dx = x + sx;
      if (dx < 0 || dx >= dstW) continue;
      std::uint8_t s[4];
      if (argb) {
        std::uint32_t p = 0;
        std::memcpy(&p, row + sx * 4, 4);
        s[0] = static_cast<std::uint8_t>(p >> 16);
        s[1] = static_cast<std::uint8_t>(p >> 8);
        s[2] = static_cast<std::uint8_t>(p);
        s[3] = static_cast<std::uint8_t>(p >> 24);
      } else {
        std::memcpy(s, row + sx * 4, 4);
      }
      const unsigned sa = s[3] * alphaScale / 255u;
      if (sa == 0) continue;
      std::uint32_t& d = dst[static_cast<std::size_t>(dy) * dstW + dx];
      const unsigned dc[3] = {(d >> 16) & 0xFFu, (d >> 8) & 0xFFu, d & 0xFFu};
      const unsigned da = d >> 24;
      const unsigned keep = da * (255u - sa) / 255u;
      const unsigned outA = sa + keep;
      unsigned out[3];
      for (int k = 0; k < 3; ++k) out[k] = (s[k] * sa + dc[k] * keep) / outA;
      d = packArgb(out[0], out[1], out[2], outA);
    }
  }
}

// compositeOver for a line of one colour given by its alpha alone.
// clear: nothing is drawn in dst yet (every pixel 0).
void compositeAlpha(std::vector<std::uint32_t>& dst, int dstW, int dstH,
                    const GlyphCache::Line& line, Color4B color, int x, int y, bool clear) {
  const unsigned alphaScale = color.a;
  const unsigned rgb[3] = {color.r, color.g, color.b};
  const std::uint32_t solid = packArgb(color.r, color.g, color.b, 0);
  const int y0 = std::max(0, -y);
  const int y1 = std::min(line.height, dstH - y);
  const int x0 = std::max(0, -x);
  const int x1 = std::min(line.width, dstW - x);
  if (clear && alphaScale == 255u) {
    // Over nothing in a full colour the sum below is the colour at the
    // coverage: one select a pixel, which the compiler vectorises.
    for (int sy = y0; sy < y1; ++sy) {
      const std::uint8_t* row = &line.alpha[static_cast<std::size_t>(sy) * line.width];
      std::uint32_t* out = &dst[static_cast<std::size_t>(y + sy) * dstW + x];
      for (int sx = x0; sx < x1; ++sx) {
        const std::uint32_t coverage = row[sx];
        out[sx] = coverage != 0 ? (solid | (coverage << 24)) : 0u;
      }
    }
    return;
  }
  for (int sy = y0; sy < y1; ++sy) {
    const std::uint8_t* row = &line.alpha[static_cast<std::size_t>(sy) * line.width];
    std::uint32_t* out = &dst[static_cast<std::size_t>(y + sy) * dstW + x];
    for (int sx = x0; sx < x1;) {
      // Most of a line is blank: eight blank pixels at a time.
      if (sx + 8 <= x1) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, row + sx, 8);
        if (eight == 0) {
          sx += 8;
          continue;
        }
      }
      for (const int end = std::min(sx + 8, x1); sx < end; ++sx) {
        const unsigned coverage = row[sx];
        if (coverage == 0) continue;
        // A full colour (the usual case) leaves the coverage as it is.
        const unsigned sa = alphaScale == 255u ? coverage : coverage * alphaScale / 255u;
        if (sa == 0) continue;
        std::uint32_t& d = out[sx];
        const unsigned da = d >> 24;
        // Nothing kept below (a clear pixel, or an opaque one on top): the
        // general sum reduces to the colour itself.
        if (da == 0 || sa == 255u) {
          d = solid | (std::uint32_t{sa} << 24);
          continue;
        }
        const unsigned keep = da * (255u - sa) / 255u;
        if (keep == 0) {
          d = solid | (std::uint32_t{sa} << 24);
          continue;
        }
        const unsigned outA = sa + keep;
        const unsigned dc[3] = {(d >> 16) & 0xFFu, (d >> 8) & 0xFFu, d & 0xFFu};
        unsigned c[3];
        if (outA == 255u) {  // a constant divisor: no division
          for (int k = 0; k < 3; ++k) c[k] = (rgb[k] * sa + dc[k] * keep) / 255u;
        } else {
          for (int k = 0; k < 3; ++k) c[k] = (rgb[k] * sa + dc[k] * keep) / outA;
        }
        d = packArgb(c[0], c[1], c[2], outA);
      }
    }
  }
}

// Renders one line in a solid colour and composites it: from the glyph cache
// into a line buffer kept for the next, else with SDL_ttf, whose blended
// output is read as it comes, without a converted copy.
void drawLine(std::vector<std::uint32_t>& dst, int dstW, int dstH, const std::string& path,
              int face, int pixels, int outline, const std::string& text, Color4B color, int x,
              int y, bool clear) {
  if (text.empty() || path.empty()) return;
  static GlyphCache::Line line;
  if (GlyphCache::instance().render(path, face, pixels, outline, text, line)) {
    if (line.width > 0) compositeAlpha(dst, dstW, dstH, line, color, x, y, clear);
    return;
  }
  TTF_Font* font = FontCache::instance().get(path, pixels, outline);
  if (!font) return;
  SDL_Surface* glyphs =
      TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255});
  if (!glyphs) return;
  if (glyphs->format->format == SDL_PIXELFORMAT_ARGB8888 ||
      glyphs->format->format == SDL_PIXELFORMAT_RGBA32) {
    compositeOver(dst, dstW, dstH, glyphs, x, y, color.a);
    SDL_FreeSurface(glyphs);
    return;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(glyphs);
  if (!rgba) return;
  compositeOver(dst, dstW, dstH, rgba, x, y, color.a);
  SDL_FreeSurface(rgba);
}

// No screen shows more text than this in one label; a longer text (a damaged
// string table) is cut rather than laid out whole.
constexpr std::size_t kMaxLabelBytes = 4096;

// Sets out to text, cut at a character boundary when it is longer than a
// label lays out. False when out holds that text already.
bool takeText(const std::string& text, std::string& out) {
  std::string_view shown(text);
  if (shown.size() > kMaxLabelBytes) {
    std::size_t end = kMaxLabelBytes;
    while (end > 0 && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80) --end;
    shown = shown.substr(0, end);
  }
  if (shown == out) return false;
  // Said once per text: each screen built again makes its labels again.
  static std::set<std::size_t> logged;
  if (shown.size() < text.size() && logged.insert(std::hash<std::string>{}(text)).second) {
    log("engine", "label text of %zu bytes cut to %zu, starting \"%.40s\"", text.size(),
        shown.size(), text.c_str());
  }
  out.assign(shown);
  return true;
}

}  // namespace

struct Label::Raster {
  // Layout, in output pixels at the content scale the label was laid out for.
  float scale = 1.f;
  std::string fontPath;
  int fontFace = 0;
  int pixelSize = 0;
  int outlinePixels = 0;
  int lineSkip = 0;
  int fontHeight = 0;
  std::vector<std::string> lines;
  std::vector<int> lineWidths;
  std::string measure;  // one piece being measured while wrapping
  // What the lines were measured from.
  bool measured = false;
  std::string measuredText;
  std::string measuredPath;
  int measuredPixels = 0;
  int measuredMaxLine = 0;
  bool measuredBreak = false;
  int width = 0;  // raster size in pixels
  int height = 0;
  // Raster, drawn lazily after a change.
  bool dirty = true;
  std::vector<std::uint32_t> pixels;  // ARGB words, straight alpha
  std::uint64_t key = 0;
  std::uint64_t revision = 0;
};

Label::Label() : raster_(std::make_unique<Raster>()) { setAnchorPoint(Vec2(0.5f, 0.5f)); }
Label::~Label() {
  if (raster_->key != 0) releaseTextureKey(raster_->key);
}

std::uint64_t Label::rasterisations() { return rasterCounter; }
std::uint64_t Label::measurements() { return measureCounter; }

void Label::setDefaultFont(const std::string& font) { FontCache::instance().setDefaultFont(font); }

std::string Label::fontFileFor(const std::string& font) {
  return FontCache::instance().resolve(font, 16);
}

std::vector<char32_t> Label::charactersMissingFrom(const std::string& font,
                                                   const std::string& text) {
  FontCache& fonts = FontCache::instance();
  const std::string& path = fonts.resolve(font, 16);
  TTF_Font* face = path.empty() ? nullptr : fonts.anySize(path);
  std::vector<char32_t> missing;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    i += decodeUtf8(text, i, cp);
    if (cp < 0x20 || std::find(missing.begin(), missing.end(), cp) != missing.end()) continue;
    if (!face || !TTF_GlyphIsProvided32(face, cp)) missing.push_back(cp);
  }
  return missing;
}

std::vector<std::string> Label::openFontFiles() { return FontCache::instance().openFiles(); }

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size,
                                   const Size& dimensions, TextHAlignment hAlign,
                                   TextVAlignment vAlign) {
  auto* label = new Label();
  takeText(text, label->text_);
  label->font_ = font;
  label->fontSize_ = size;
  label->dimensions_ = dimensions;
  label->hAlign_ = hAlign;
  label->vAlign_ = vAlign;
  label->relayout();
  label->autorelease();
  return label;
}

void Label::setString(const std::string& text) {
  if (takeText(text, text_)) relayout();
}

void Label::setSystemFontName(const std::string& font) {
  if (font == font_) return;
  font_ = font;
  relayout();
}

void Label::setSystemFontSize(float size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  relayout();
}

void Label::setTextColor(const Color4B& color) {
  if (color == textColor_) return;
  textColor_ = color;
  raster_->dirty = true;  // colour only: the layout stands
}

void Label::enableOutline(const Color4B& color, int width) {
  if (color == outlineColor_ && width == outlineWidth_) return;
  outlineColor_ = color;
  outlineWidth_ = std::max(0, width);
  relayout();
}

void Label::disableOutline() {
  if (outlineWidth_ == 0) return;
  outlineWidth_ = 0;
  relayout();
}

void Label::setDimensions(float width, float height) {
  const Size dimensions(std::max(0.f, width), std::max(0.f, height));
  if (dimensions == dimensions_) return;
  dimensions_ = dimensions;
  relayout();
}

void Label::setHorizontalAlignment(TextHAlignment a) {
  if (a == hAlign_) return;
  hAlign_ = a;
  raster_->dirty = true;
}

void Label::setVerticalAlignment(TextVAlignment a) {
  if (a == vAlign_) return;
  vAlign_ = a;
  raster_->dirty = true;
}

void Label::setLineBreakWithoutSpace(bool on) {
  if (on == breakWithoutSpace_) return;
  breakWithoutSpace_ = on;
  relayout();
}

namespace {

// The lines of the text, wrapped at maxLine pixels (0: at line breaks only),
// and their widths.
void measureLines(Label::Raster& r, const TextFont& font, std::string_view text, int maxLine,
                  bool breakAnywhere) {
  // Lines reuse the strings of the last layout: a relayout of the same shape
  // allocates nothing.
  std::size_t used = 0;
  auto setLine = [&](std::string_view line) {
    if (used < r.lines.size()) {
      r.lines[used].assign(line);
    } else {
      r.lines.emplace_back(line);
    }
    ++used;
  };
  auto addLine = [&](std::string_view line) {  // a wrapped piece: trailing spaces go
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    setLine(line);
  };
  auto widthOf = [&](std::string_view piece) {
    r.measure.assign(piece);
    return font.width(r.measure);
  };

  // Greedy wrap: break at the last space, or anywhere between CJK characters
  // (everywhere when asked to), or, when a single word is too wide, before the
  // character that does not fit.
  auto wrapParagraph = [&](std::string_view para) {
    if (maxLine == 0 || para.empty()) {
      setLine(para);
      return;
    }
    std::size_t start = 0;
    std::size_t breakEnd = 0;
    std::size_t breakNext = 0;
    bool hasBreak = false;
    std::size_t i = 0;
    while (i < para.size()) {
      char32_t cp = 0;
      const std::size_t len = decodeUtf8(para, i, cp);
      const bool anywhere = breakAnywhere || isCjk(cp);
      if (cp == U' ') {
        breakEnd = i;
        breakNext = i + len;
        hasBreak = breakEnd > start;
        i += len;
        continue;
      }
      if (anywhere && i > start && !noBreakBefore(cp)) {
        breakEnd = breakNext = i;
        hasBreak = true;
      }
      if (i > start && widthOf(para.substr(start, i + len - start)) > maxLine) {
        if (hasBreak) {
          addLine(para.substr(start, breakEnd - start));
          start = breakNext;
        } else {
          addLine(para.substr(start, i - start));
          start = i;
        }
        while (start < para.size() && para[start] == ' ') ++start;
        hasBreak = false;
        if (start > i) i = start;
        continue;  // look at this character again on the new line
      }
      i += len;
    }
    if (start < para.size()) addLine(para.substr(start));
  };

  if (!text.empty()) {
    const std::string_view all(text);
    std::size_t from = 0;
    while (true) {
      const std::size_t nl = all.find('\n', from);
      wrapParagraph(
          all.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from));
      if (nl == std::string_view::npos) break;
      from = nl + 1;
    }
  }
  r.lines.resize(used);
  r.lineWidths.clear();
  for (const std::string& line : r.lines) r.lineWidths.push_back(font.width(line));
}

}  // namespace

void Label::relayout() {
  Raster& r = *raster_;
  r.dirty = true;
  r.width = 0;
  r.height = 0;
  r.scale = Director::getInstance().getContentScaleFactor();
  const float scale = r.scale;
  FontCache& fonts = FontCache::instance();
  r.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize_ * scale)));
  r.fontPath = fonts.resolve(font_, r.pixelSize);
  r.outlinePixels =
      outlineWidth_ > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth_ * scale))) : 0;
  TTF_Font* font = r.fontPath.empty() ? nullptr : fonts.get(r.fontPath, r.pixelSize, 0);
  if (!font) {
    r.lines.clear();
    r.lineWidths.clear();
    r.measured = false;
    setContentSize(dimensions_);
    return;
  }
  r.fontFace = fonts.openedFace(r.fontPath);
  r.lineSkip = TTF_FontLineSkip(font);
  r.fontHeight = TTF_FontHeight(font);
  const int outline = r.outlinePixels;
  const int fixedWidth =
      dimensions_.width > 0.f ? static_cast<int>(std::lround(dimensions_.width * scale)) : 0;
  const int maxLine = fixedWidth > 0 ? std::max(1, fixedWidth - 2 * outline) : 0;

  // Text is shaped only when what its lines depend on changed: an outline on a
  // free-width label, a height or a colour costs no measuring.
  if (!r.measured || r.measuredPixels != r.pixelSize || r.measuredMaxLine != maxLine ||
      r.measuredBreak != breakWithoutSpace_ || r.measuredPath != r.fontPath ||
      r.measuredText != text_) {
    measureLines(r, TextFont{font, r.fontPath, r.fontFace, r.pixelSize}, text_, maxLine,
                 breakWithoutSpace_);
    ++measureCounter;
    r.measured = true;
    r.measuredText.assign(text_);
    r.measuredPath.assign(r.fontPath);
    r.measuredPixels = r.pixelSize;
    r.measuredMaxLine = maxLine;
    r.measuredBreak = breakWithoutSpace_;
  }
  int widest = 0;
  for (const int width : r.lineWidths) widest = std::max(widest, width);
  const int lineCount = static_cast<int>(r.lines.size());
  const int textHeight = lineCount > 0 ? r.fontHeight + (lineCount - 1) * r.lineSkip : 0;
  r.width = fixedWidth > 0 ? fixedWidth : (widest > 0 ? widest + 2 * outline : 0);
  r.height = dimensions_.height > 0.f ? static_cast<int>(std::lround(dimensions_.height * scale))
                                      : (textHeight > 0 ? textHeight + 2 * outline : 0);
  if (text_.empty() && fixedWidth == 0) r.width = 0;
  // What no renderer could hold is cut at the edge, like a text beyond a screen.
  const int most = Texture::maxSide();
  static std::set<std::size_t> logged;  // once per text: relayouts repeat
  if ((r.width > most || r.height > most) &&
      logged.insert(std::hash<std::string>{}(text_)).second) {
    log("engine", "label text \"%.40s\" lays out at %d x %d pixels, cut to %d x %d", text_.c_str(),
        r.width, r.height, std::min(r.width, most), std::min(r.height, most));
  }
  r.width = std::min(r.width, most);
  r.height = std::min(r.height, most);
  const float w = fixedWidth > 0 ? dimensions_.width : static_cast<float>(r.width) / scale;
  const float h =
      dimensions_.height > 0.f ? dimensions_.height : static_cast<float>(r.height) / scale;
  setContentSize(Size(w, h));
}

void Label::draw(Renderer& renderer, const DrawContext& context) {
  Raster& r = *raster_;
  if (r.scale != Director::getInstance().getContentScaleFactor()) relayout();
  if (text_.empty() || r.width <= 0 || r.height <= 0 || context.opacity == 0) return;
  if (r.dirty) {
    r.dirty = false;
    r.pixels.assign(static_cast<std::size_t>(r.width) * r.height, 0);
    if (r.key == 0) r.key = nextTextureKey();
    ++r.revision;  // the upload is replaced in place
    ++rasterCounter;
    const int o = r.outlinePixels;
    const int inner = r.width - 2 * o;
    const int lineCount = static_cast<int>(r.lines.size());
    const int textHeight = lineCount > 0 ? r.fontHeight + (lineCount - 1) * r.lineSkip : 0;
    int top = 0;
    const int spare = r.height - 2 * o - textHeight;
    if (spare > 0 && vAlign_ == TextVAlignment::CENTER) top = spare / 2;
    if (spare > 0 && vAlign_ == TextVAlignment::BOTTOM) top = spare;
    // The outline is opaque whatever alpha it was given.
    const Color4B outlineColor{outlineColor_.r, outlineColor_.g, outlineColor_.b, 255};
    const int firstPass = o > 0 ? 0 : 1;
    for (int pass = firstPass; pass < 2; ++pass) {
      for (int i = 0; i < lineCount; ++i) {
        int x = o;
        if (hAlign_ == TextHAlignment::CENTER) x += (inner - r.lineWidths[i]) / 2;
        if (hAlign_ == TextHAlignment::RIGHT) x += inner - r.lineWidths[i];
        const int y = o + top + i * r.lineSkip;
        const bool clear = pass == firstPass && i == 0;  // the raster is still all zero
        if (pass == 0) {
          drawLine(r.pixels, r.width, r.height, r.fontPath, r.fontFace, r.pixelSize, o, r.lines[i],
                   outlineColor, x - o, y - o, clear);
        } else {
          drawLine(r.pixels, r.width, r.height, r.fontPath, r.fontFace, r.pixelSize, 0, r.lines[i],
                   textColor_, x, y, clear);
        }
      }
    }
  }
  renderer.drawArgbPixels(r.pixels.data(), r.width, r.height, getContentSize(), context.world,
                          getColor(), context.opacity, r.key, r.revision);
}

}  // namespace engine
