// A damaged asset pack: pictures claiming sizes no renderer holds, texts no
// screen could show, files that are not there. The engine refuses or cuts
// them, says so once in the log, and goes on drawing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "render_fixture.h"

namespace engine {
namespace {

class DamagedAssetsTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    setLogSink([this](const std::string& tag, const std::string& line) {
      lines_.push_back("[" + tag + "] " + line);
    });
  }
  void TearDown() override {
    setLogSink(nullptr);
    RenderTest::TearDown();
  }

  void write(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::ofstream(assetPath(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // Log lines that mention text.
  int linesWith(const std::string& text) const {
    int n = 0;
    for (const auto& line : lines_) n += line.find(text) != std::string::npos;
    return n;
  }

  std::vector<std::string> lines_;
};

std::vector<unsigned char> pngHeader(std::uint32_t w, std::uint32_t h) {
  std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (std::uint32_t v : {w, h}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      b.push_back(static_cast<unsigned char>(v >> shift));
  }
  b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // depth, RGBA, methods, CRC (never checked)
  return b;
}

// A JPEG start: an APP0 segment, then a start-of-frame marker of the given kind.
std::vector<unsigned char> jpegHeader(unsigned char frame, std::uint32_t w, std::uint32_t h) {
  std::vector<unsigned char> b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F',  'I',   'F', 0,  1, 1,
                                  0,    0,    1,    0,    1, 0,  0,   0xFF, frame, 0,   17, 8};
  for (std::uint32_t v : {h, w}) {
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
  }
  b.insert(b.end(), {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
  return b;
}

TEST_F(DamagedAssetsTest, PicturesLargerThanARendererHoldsAreRefusedBeforeDecoding) {
  write("huge.png", pngHeader(30000, 30000));
  write("wide.png", pngHeader(Texture::kMaxSide + 1, 2));
  write("empty.png", pngHeader(0, 0));
  write("huge.jpg", jpegHeader(0xC0, 30000, 30000));
  write("progressive.jpg", jpegHeader(0xC2, 2, Texture::kMaxSide + 1));
  picture("real.png", Texture::kMaxSide + 1, 1, Color4B::WHITE);
  // Other formats carry their size where only their decoder finds it.
  { std::ofstream(assetPath("huge.svg")) << "<svg width=\"30000\" height=\"30000\"/>"; }
  const std::uint64_t decodes = Texture::decodes();
  for (const char* name : {"huge.png", "wide.png", "empty.png", "huge.jpg", "progressive.jpg",
                           "real.png", "huge.svg"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Sprite::create(name), nullptr);
    Sprite* sprite = Sprite::create();
    sprite->setTexture(name);  // a second screen asking
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(linesWith(assetPath(name)), 1) << "once, by path";
  }
  EXPECT_EQ(Texture::decodes(), decodes) << "nothing was decoded";
  EXPECT_EQ(linesWith("[FILEIO] picture "), 7);

  // At the limit a picture is taken, and the scene draws on around the refused.
  picture("edge.png", Texture::kMaxSide, 1, Color4B::WHITE);
  picture("red.png", 10, 10, Color4B{255, 0, 0, 255});
  ASSERT_NE(Sprite::create("edge.png"), nullptr);
  Sprite* red = Sprite::create("red.png");
  red->setPosition(160, 284);
  scene()->addChild(red);
  Sprite* refused = Sprite::create();
  refused->setTexture("huge.png");
  scene()->addChild(refused);
  frames(1);
  EXPECT_TRUE(near(at(160, 284), Color4B{255, 0, 0, 255}));
}

TEST_F(DamagedAssetsTest, AMissingFileIsLoggedOnceByName) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Sprite::create("gone/absent.png"), nullptr);
    SimpleAudio::getInstance().playEffect("se/absent.mp3");
  }
  EXPECT_EQ(linesWith("[FILEIO] missing picture gone/absent.png"), 1);
  EXPECT_EQ(linesWith("[FILEIO] missing sound se/absent.mp3"), 1);
}

TEST_F(DamagedAssetsTest, ALabelLaysOutNoMoreThanAScreenCouldShow) {
  // A damaged string table's value: 10 MB of words, then of euro signs (three
  // bytes each, so the cut must fall between characters).
  std::string words;
  while (words.size() < 10'000'000) words += "lorem ipsum ";
  std::string euros;
  while (euros.size() < 10'000) euros += "\u20AC";
  const std::uint64_t rasters = Label::rasterisations();
  Label* wrapped = Label::createWithSystemFont(words, "", 12, Size(200, 0));
  Label* oneLine = Label::createWithSystemFont(euros, "", 30);
  for (Label* label : {wrapped, oneLine}) {
    label->setPosition(160, 284);
    scene()->addChild(label);
    EXPECT_LE(label->getString().size(), 4096u);
    EXPECT_GE(label->getString().size(), 4000u);
    EXPECT_LE(label->getContentSize().width * 2, Texture::kMaxSide);
    EXPECT_LE(label->getContentSize().height * 2, Texture::kMaxSide);
  }
  EXPECT_EQ(oneLine->getString().size() % 3, 0u) << "whole characters";
  EXPECT_EQ(euros.compare(0, oneLine->getString().size(), oneLine->getString()), 0);
  EXPECT_EQ(linesWith("label text of 10000008 bytes cut to"), 1);
  frames(2);
  EXPECT_EQ(Label::rasterisations(), rasters + 2);

  // The same text again every frame is no change.
  const std::size_t logged = lines_.size();
  for (int i = 0; i < 3; ++i) {
    wrapped->setString(words);
    frames(1);
  }
  EXPECT_EQ(Label::rasterisations(), rasters + 2);
  EXPECT_EQ(lines_.size(), logged);
}

}  // namespace
}  // namespace engine
