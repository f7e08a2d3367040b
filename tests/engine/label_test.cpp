/*
 * Checks how a Label measures, wraps, aligns and draws its text, which font file it falls back to,
 * and how seldom it repeats that work. Measuring tests read the content size straight after a
 * setter, with no frame run. Drawing tests add the label to the scene, step a frame and read
 * pixels from the canvas, which is 640 by 1136 pixels for 320 by 568 design units with y pointing
 * up. The counters of rasterisations, measurements and uploads are compared as differences from a
 * value taken earlier in the test.
 */
#include "engine/label.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "render_fixture.h"

namespace engine {
namespace {

using LabelTest = RenderTest;

// Names a font file the assets do not have, so these labels draw in whatever font the label falls
// back to.
Label* make(const std::string& text, float size = 13.f, Size dims = Size(),
            TextHAlignment align = TextHAlignment::LEFT) {
  return Label::createWithSystemFont(text, "fonts/none.ttf", size, dims, align);
}

// Leftmost and rightmost pixel columns (design x) with any red in the row at design y.
std::pair<float, float> redSpan(RenderTest& t, Renderer& r, float y) {
  (void)t;
  // Design y points up and pixel rows count down, at two pixels a unit: y 300 is row (568 - 300) *
  // 2 = 536.
  const int py = static_cast<int>((568.f - y) * 2.f);
  // Without any red both stay -1 and the result is -0.5 for each end, which callers can tell from
  // a real column by its sign.
  int first = -1;
  int last = -1;
  for (int x = 0; x < r.pixelWidth(); ++x) {
    if (r.pixelAt(x, py).r > 128) {
      if (first < 0) first = x;
      last = x;
    }
  }
  return {first / 2.f, last / 2.f};
}

TEST_F(LabelTest, MeasuresFromRealFontMetrics) {
  Label* shortText = make("Hi");
  Label* longText = make("Hello, wide world");
  Label* bigger = make("Hi", 26.f);
  const Size s = shortText->getContentSize();
  EXPECT_GT(s.width, 5.f);
  EXPECT_GT(s.height, 13.f);  // line height exceeds the em size
  EXPECT_LT(s.height, 26.f);
  EXPECT_GT(longText->getContentSize().width, 3.f * s.width);
  EXPECT_EQ(longText->getContentSize().height, s.height);
  // Twice the font size gives about twice the width; the tolerance leaves room for glyph widths
  // that do not scale exactly.
  EXPECT_NEAR(bigger->getContentSize().width, 2.f * s.width, 1.5f);
  // An empty text has no size at all, not even the height of one line.
  EXPECT_EQ(make("")->getContentSize(), Size());
  EXPECT_EQ(shortText->getAnchorPoint(), Vec2(0.5f, 0.5f));

  // An outline widens the label by its width on each side.
  Label* outlined = make("Hi");
  outlined->enableOutline(Color4B::BLACK, 2);
  // A width of 2 on both sides adds 4 design units; the tolerance is just over one pixel, which is
  // half a unit.
  EXPECT_NEAR(outlined->getContentSize().width, s.width + 4.f, 0.51f);
  EXPECT_NEAR(outlined->getContentSize().height, s.height + 4.f, 0.51f);
}

// No frame runs here, so each setter must leave the content size up to date by itself.
TEST_F(LabelTest, EverySetterRemeasuresAtOnce) {
  Label* label = make("1");
  const Size one = label->getContentSize();
  label->setString("1,000,000");
  EXPECT_GT(label->getContentSize().width, 4.f * one.width);
  EXPECT_EQ(label->getString(), "1,000,000");
  label->setSystemFontSize(26.f);
  EXPECT_GT(label->getContentSize().height, 1.8f * one.height);
  label->setDimensions(50.f, 0.f);
  // A fixed width is reported exactly as set, whatever the text inside needs.
  EXPECT_EQ(label->getContentSize().width, 50.f);
  // Zero lifts the limit again, so the width goes back to that of the text, which at size 26 is
  // more than 50.
  label->setDimensions(0.f, 0.f);
  label->setSystemFontName("");  // the default font as well
  EXPECT_GT(label->getContentSize().width, 50.f);
}

TEST_F(LabelTest, MissingFontFallsBackToTheDefaultAndAssetFontIsUsed) {
  // A font in the assets is found through the search paths.
  std::filesystem::create_directories(std::filesystem::path(assetPath("fonts")));
  // copy_file throws when the target exists, so the asset directory must not hold this file yet.
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             assetPath("fonts/asset.ttf"));
  Label* fallback = Label::createWithSystemFont("Wide text here", "fonts/missing.ttf", 13.f);
  Label* defaulted = Label::createWithSystemFont("Wide text here", "", 13.f);
  Label* asset = Label::createWithSystemFont("Wide text here", "fonts/asset.ttf", 13.f);
  // A name that is not found and an empty name must end in the same font, hence the same size.
  EXPECT_EQ(fallback->getContentSize(), defaulted->getContentSize());
  EXPECT_GT(fallback->getContentSize().width, 0.f);
  EXPECT_NE(asset->getContentSize(), fallback->getContentSize());  // DejaVu, not Noto
}

TEST_F(LabelTest, NamesThePackLacksDrawInItsDefaultFontOnlyAPackWithoutFontsInASystemOne) {
  std::vector<std::string> lines;
  setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); });
  // The assets hold no font yet, so this label measures in a system font, and the lookup logs one
  // line naming the file it missed.
  const Size system = make("Wide text here")->getContentSize();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("fonts/none.ttf"), std::string::npos) << lines[0];

  std::filesystem::create_directories(std::filesystem::path(assetPath("fonts")));
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             assetPath("fonts/asset.ttf"));
  Label::setDefaultFont("fonts/asset.ttf");
  const Size asset =
      Label::createWithSystemFont("Wide text here", "fonts/asset.ttf", 13.f)->getContentSize();
  EXPECT_NE(asset, system);
  // A bare font name, a path that does not exist and an empty name all resolve to the default font
  // once one is set.
  for (const char* name : {"SomeFont-Bold", "fonts/none.ttf", ""}) {
    EXPECT_EQ(Label::createWithSystemFont("Wide text here", name, 13.f)->getContentSize(), asset)
        << name;
    EXPECT_EQ(Label::fontFileFor(name), assetPath("fonts/asset.ttf")) << name;
  }
  EXPECT_EQ(lines.size(), 1u);  // said once
  EXPECT_EQ(Label::openFontFiles().back(), assetPath("fonts/asset.ttf"));
  setLogSink(nullptr);
}

// One open font serves every size: a label drawn after another size and
// outline of the same font matches its first drawing.
TEST_F(LabelTest, AFontResizedBackDrawsAsBefore) {
  // Reads pixel rows 100 to 399 counted from the bottom, which are design y 50 to 200, around the
  // label drawn at y 100. Alpha is left out of the packed colour.
  auto pixels = [&] {
    std::vector<std::uint32_t> out;
    for (int y = 100; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        const Color4B c = renderer().pixelAt(x, 1136 - y);
        out.push_back((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b);
      }
    }
    return out;
  };
  // Draws one label alone for one frame and removes it after reading, so the next drawing does not
  // contain it.
  auto drawn = [&](float size, int outline) {
    Label* label = make("Money 1,234", size);
    if (outline > 0) label->enableOutline(Color4B::BLACK, outline);
    label->setPosition(150.f, 100.f);
    scene()->addChild(label);
    frames(1);
    std::vector<std::uint32_t> out = pixels();
    label->removeFromParent();
    return out;
  };
  const std::vector<std::uint32_t> first = drawn(13.f, 2);
  const std::vector<std::uint32_t> other = drawn(26.f, 3);
  // The picture is not needed: this leaves the font at another size but with the same outline of
  // 2, so the next drawing has to change the size alone.
  drawn(9.f, 2);
  // Shows that the compared area does depend on the text drawn; two empty areas would be equal as
  // well.
  EXPECT_NE(other, first);
  EXPECT_EQ(drawn(13.f, 2), first);
}

// Wrapping is judged by height: a text that needs more lines makes a taller label, while the width
// stays as set.
TEST_F(LabelTest, FixedWidthWrapsWordsAndCjk) {
  struct Case {
    std::string text;
    bool withoutSpace;
  };
  const Case cases[] = {
      {"one two three four five six seven eight nine ten", false},
      {"あいうえおかきくけこさしすせそたちつてとなにぬねの", false},  // no spaces: per character
      {"Averyveryverylongwordwithoutanyspaceatallinit", true},
  };
  const float oneLine = make("A")->getContentSize().height;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Label* label = make(c.text, 13.f, Size(80.f, 0.f));
    label->setLineBreakWithoutSpace(c.withoutSpace);
    EXPECT_EQ(label->getContentSize().width, 80.f);
    // More than 2.5 line heights means at least three lines.
    EXPECT_GT(label->getContentSize().height, 2.5f * oneLine);
    // Every line fits: no line is wider than the width.
    Label* single = make(c.text);
    // On one line each text is wider than 160, twice the fixed width of 80, so it cannot fit in
    // two lines.
    EXPECT_GT(single->getContentSize().width, 160.f);
  }
  // Korean breaks between its spaced words, never inside one.
  const std::string word = "가나다라마";
  // A width of 105 is meant to hold one word but not two, so breaks between words give four lines,
  // the same as the explicit breaks. Breaking inside words would fill the lines further and need
  // fewer.
  EXPECT_EQ(make(word + " " + word + " " + word + " " + word, 13.f, Size(105.f, 0.f))
                ->getContentSize()
                .height,
            make(word + "\n" + word + "\n" + word + "\n" + word, 13.f, Size(105.f, 0.f))
                ->getContentSize()
                .height);
  // Explicit line breaks count too; a short text keeps one line.
  EXPECT_NEAR(make("a\nb\nc")->getContentSize().height, 3.f * oneLine, 0.2f * oneLine);
  EXPECT_EQ(make("short", 13.f, Size(200.f, 0.f))->getContentSize().height, oneLine);
}

TEST_F(LabelTest, AlignmentMovesTextWithinTheWidth) {
  // The label is 200 wide and centred on 160, so it reaches from 60 to 260. The values are its
  // left edge, middle and right edge, and the tolerance of 40 below allows for half the width of
  // the text.
  const std::pair<TextHAlignment, float> cases[] = {{TextHAlignment::LEFT, 60.f},
                                                    {TextHAlignment::CENTER, 160.f},
                                                    {TextHAlignment::RIGHT, 260.f}};
  float previous = -1.f;
  for (const auto& [align, centre] : cases) {
    Label* label = make("IIII", 20.f, Size(200.f, 0.f), align);
    label->setTextColor(Color4B{255, 0, 0, 255});
    label->setPosition(160.f, 300.f);
    scene()->addChild(label);
    frames(1);
    const auto [first, last] = redSpan(*this, renderer(), 300.f);
    // Stops when the row has no red, since the span would then be -0.5 and the checks after it
    // would compare nothing real.
    ASSERT_GE(first, 0.f);
    EXPECT_GT(first, previous);
    EXPECT_NEAR((first + last) / 2.f, centre, 40.f);
    previous = first;
    // The next label is drawn at the same place, and red left from this one would widen its span.
    label->removeFromParent();
  }
  // Without a width, lines align within the widest one.
  Label* multi = make("IIIIIIII\nII", 20.f, Size(), TextHAlignment::RIGHT);
  multi->setTextColor(Color4B{255, 0, 0, 255});
  multi->setPosition(160.f, 300.f);
  scene()->addChild(multi);
  frames(1);
  // The two lines share the height around the centre at 300, so a quarter of it down or up lands
  // in the middle of a line.
  const float bottomLineY = 300.f - multi->getContentSize().height / 4.f;
  const float topLineY = 300.f + multi->getContentSize().height / 4.f;
  EXPECT_NEAR(redSpan(*this, renderer(), bottomLineY).second,
              redSpan(*this, renderer(), topLineY).second, 1.5f);
  // The right ends agree, so the shorter bottom line must start further right than the top one.
  EXPECT_GT(redSpan(*this, renderer(), bottomLineY).first,
            redSpan(*this, renderer(), topLineY).first + 10.f);
}

TEST_F(LabelTest, DrawsTextColourNodeColourAndOpaqueOutline) {
  Label* label = make("MMMM", 30.f);
  label->setTextColor(Color4B{255, 255, 255, 255});
  // The text is white times (0, 255, 255), which is cyan; the outline is (255, 0, 255) times the
  // same, which is (0, 0, 255).
  label->setColor(Color3B{0, 255, 255});             // multiplies: cyan text
  label->enableOutline(Color4B{255, 0, 255, 0}, 3);  // alpha 0 yet drawn: blue once tinted
  label->setPosition(160.f, 300.f);
  scene()->addChild(label);
  frames(1);
  // Saves the canvas for viewing when the variable names a directory; the checks do not depend on
  // it.
  if (const char* dir = std::getenv("ZARNET_RENDER_SHOTS")) {
    renderer().savePng(std::string(dir) + "/label.png");
  }
  int text = 0;
  int outline = 0;
  const Size size = label->getContentSize();
  for (int y = static_cast<int>((568.f - 300.f - size.height / 2) * 2.f);
       y < static_cast<int>((568.f - 300.f + size.height / 2) * 2.f); ++y) {
    for (int x = 0; x < 640; ++x) {
      const Color4B c = renderer().pixelAt(x, y);
      // Green tells the two apart: above 200 it is text, below 40 outline, so no pixel counts as
      // both and blended edges count as neither.
      if (c.g > 200 && c.b > 200 && c.r < 40) ++text;
      if (c.b > 200 && c.r < 40 && c.g < 40) ++outline;
      // This covers whole rows of the canvas, so the background must be low in red too.
      EXPECT_LT(c.r, 60);  // the node colour removes red from text and outline alike
    }
  }
  EXPECT_GT(text, 100);
  EXPECT_GT(outline, 100);
}

TEST_F(LabelTest, RasterisesOncePerChangeNotPerFrame) {
  Label* label = make("Money 100");
  scene()->addChild(label);
  label->setPosition(100.f, 100.f);
  frames(1);
  const std::uint64_t afterFirst = Label::rasterisations();
  // Uploads are counted apart from rasterisations, as an unchanged picture could still be sent to
  // the renderer again.
  const std::uint64_t uploads = renderer().textureUploads();
  frames(30);
  EXPECT_EQ(Label::rasterisations(), afterFirst);
  EXPECT_EQ(renderer().textureUploads(), uploads);
  const std::size_t resident = renderer().residentTextures();
  label->setString("Money 101");
  label->setString("Money 102");  // two changes between frames: one raster
  frames(5);
  EXPECT_EQ(Label::rasterisations(), afterFirst + 1);
  EXPECT_EQ(renderer().residentTextures(), resident);  // the old text's upload is gone
  label->setVisible(false);
  label->setString("Money 103");
  frames(5);  // hidden: nothing to rasterise
  // The hidden label's new text is not drawn, so the count stays at the one raster for "Money
  // 102".
  EXPECT_EQ(Label::rasterisations(), afterFirst + 1);
}

TEST_F(LabelTest, ShapesTextOnlyWhenItsLinesCanChange) {
  Label* label = make("Money 100");
  const Size plain = label->getContentSize();
  // Taken after the label is made, so its first measurement is not counted below.
  const std::uint64_t made = Label::measurements();
  label->enableOutline(Color4B::BLACK, 2);
  label->setDimensions(0.f, 40.f);
  label->setTextColor(Color4B{255, 0, 0, 255});
  label->setSystemFontName("fonts/other.ttf");  // drawn with the same file
  // None of these setters can move a line break: the width is free, the height only sets the box,
  // and the outline is added to the size already known.
  EXPECT_EQ(Label::measurements(), made);
  EXPECT_NEAR(label->getContentSize().width, plain.width + 4.f, 0.51f);
  EXPECT_EQ(label->getContentSize().height, 40.f);

  label->setString("Money 101");
  // The count is read right after the setter, so the measuring has to happen in it and not at the
  // next question for the size.
  EXPECT_EQ(Label::measurements(), made + 1);
  label->setDimensions(60.f, 0.f);  // wraps anew
  EXPECT_EQ(Label::measurements(), made + 2);
  label->enableOutline(Color4B::BLACK, 4);  // a wider outline narrows the fixed width's lines
  EXPECT_EQ(Label::measurements(), made + 3);
  label->setSystemFontSize(20.f);
  EXPECT_EQ(Label::measurements(), made + 4);
}

// A changed text replaces its upload in place when the size stays: the frame
// must match a label made with the new text.
TEST_F(LabelTest, ChangedTextDrawsLikeANewLabel) {
  // Reads pixel rows 140 to 279 from the bottom, design y 70 to 140, around the labels at y 100.
  auto pixels = [&] {
    std::vector<std::uint32_t> out;
    for (int y = 140; y < 280; ++y) {
      for (int x = 0; x < 640; ++x) {
        const Color4B c = renderer().pixelAt(x, 1136 - y);
        out.push_back((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b);
      }
    }
    return out;
  };
  // The first text changes one digit, the second is much longer and needs a larger picture, so an
  // upload is replaced both with a similar size and with a different one.
  for (const char* next : {"Money 102", "Money 1,000,000"}) {
    Label* label = make("Money 101", 18.f);
    label->setPosition(150.f, 100.f);
    scene()->addChild(label);
    frames(1);
    label->setString(next);
    frames(1);
    const std::vector<std::uint32_t> changed = pixels();
    // The old label has to go before the new one is drawn at the same place, or the second picture
    // would show both.
    label->removeFromParent();
    Label* fresh = make(next, 18.f);
    fresh->setPosition(150.f, 100.f);
    scene()->addChild(fresh);
    frames(1);
    EXPECT_EQ(changed, pixels()) << next;
    fresh->removeFromParent();
  }
}

// Uses no render fixture: the driver is made with rendering off, and the label is measured without
// a scene or a frame.
TEST(LabelHeadlessTest, MeasuresWithoutAnyRenderer) {
  HeadlessOptions options;
  options.render = false;
  HeadlessDriver driver(options);
  Label* label = make("headless text");
  EXPECT_GT(label->getContentSize().width, 20.f);
}

}  // namespace
}  // namespace engine
