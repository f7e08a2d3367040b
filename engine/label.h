// Text labels drawn with a TrueType system font. The font file is looked up
// through the search paths; when absent, the default font of the asset pack is
// used, and only a pack without fonts falls back to a system font (see
// label.cpp). Text is rasterised at the content scale once per change of text
// or style, never per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

class Label : public Node {
 public:
  // size in design units; dimensions.width > 0 fixes the width and wraps.
  static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                     const Size& dimensions = Size(),
                                     TextHAlignment hAlign = TextHAlignment::LEFT,
                                     TextVAlignment vAlign = TextVAlignment::TOP);

  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  void setSystemFontName(const std::string& font);
  const std::string& getSystemFontName() const { return font_; }
  void setSystemFontSize(float size);
  float getSystemFontSize() const { return fontSize_; }
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return textColor_; }
  // The outline is drawn opaque whatever the colour's alpha.
  void enableOutline(const Color4B& color, int width);
  void disableOutline();
  bool hasOutline() const { return outlineWidth_ > 0; }
  const Color4B& getOutlineColor() const { return outlineColor_; }
  int getOutlineWidth() const { return outlineWidth_; }
  void setDimensions(float width, float height);
  void setWidth(float width) { setDimensions(width, dimensions_.height); }
  float getWidth() const { return dimensions_.width; }
  void setHorizontalAlignment(TextHAlignment a);
  TextHAlignment getHorizontalAlignment() const { return hAlign_; }
  void setAlignment(TextHAlignment a) { setHorizontalAlignment(a); }
  void setVerticalAlignment(TextVAlignment a);
  // Wrap anywhere (CJK text has no spaces).
  void setLineBreakWithoutSpace(bool on);

  // The content size follows the text's real metrics; every setter above
  // lays the text out again at once, so getContentSize() is always current.

  void draw(Renderer& renderer, const DrawContext& context) override;

  // Rasterisations of label text since start (each change costs one, at the
  // next draw); benchmarks and tests check that frames alone cost none.
  static std::uint64_t rasterisations();
  // Layouts that shaped the text (each change of text, font, size or width).
  static std::uint64_t measurements();

  // The asset font drawn for a font name the pack does not hold (a bare system
  // font name, a file left out of the pack).
  static void setDefaultFont(const std::string& font);
  // The file a label of this font draws with ("" when no font opens), and the
  // characters of text that font has no glyph for (drawn as boxes).
  static std::string fontFileFor(const std::string& font);
  static std::vector<char32_t> charactersMissingFrom(const std::string& font,
                                                     const std::string& text);
  // Every font file opened since start.
  static std::vector<std::string> openFontFiles();

  // Glyph layout and raster, owned by the label (see label.cpp).
  struct Raster;

 protected:
  Label();
  ~Label() override;

 private:
  void relayout();
  std::string text_;
  std::string font_;
  float fontSize_ = 12.f;
  Size dimensions_;
  TextHAlignment hAlign_ = TextHAlignment::LEFT;
  TextVAlignment vAlign_ = TextVAlignment::TOP;
  Color4B textColor_ = Color4B::WHITE;
  Color4B outlineColor_ = Color4B::BLACK;
  int outlineWidth_ = 0;
  bool breakWithoutSpace_ = false;
  std::unique_ptr<Raster> raster_;
};

}  // namespace engine
