// Pictures are copied run by run: see-through columns leave what is under
// them, opaque ones are the picture, the rest blend; also when the picture is
// cut by the canvas edge, tinted or faded.
#include <gtest/gtest.h>

#include <vector>

#include "engine/sprite.h"
#include "render_fixture.h"

namespace engine {
namespace {

using AlphaRunsTest = RenderTest;

constexpr int kWidth = 64;
// Three distinct roles for the channels: a high green and low red and blue, so black, white, red
// and blue columns all differ clearly from it.
constexpr Color4B kGround{20, 200, 20, 255};

// Columns: 0-9 clear, 10-29 red, 30-33 half (a short run), 34-49 blue, 50-63
// alpha 100 white.
Color4B columnColour(int x) {
  // White with no alpha: if its colour leaked through, it would show against the ground.
  if (x < 10) return Color4B{255, 255, 255, 0};
  if (x < 30) return Color4B{255, 0, 0, 255};
  if (x < 34) return Color4B{0, 0, 0, 128};
  if (x < 50) return Color4B{0, 0, 255, 255};
  return Color4B{255, 255, 255, 100};
}

// Works out plain source-over blending: the tint scales the colour, the opacity scales the alpha,
// and 0.5 rounds to nearest. For column 30 untinted, green is 200 * 127 / 255 + 0.5, which is cut
// to 100.
Color4B expected(int column, Color3B tint, int opacity) {
  const Color4B c = columnColour(column);
  const float a = c.a / 255.f * opacity / 255.f;
  auto mix = [&](int s, int t, int d) {
    return static_cast<std::uint8_t>(s * t / 255.f * a + d * (1.f - a) + 0.5f);
  };
  return Color4B{mix(c.r, tint.r, kGround.r), mix(c.g, tint.g, kGround.g),
                 mix(c.b, tint.b, kGround.b), 255};
}

TEST_F(AlphaRunsTest, ClearOpaqueAndMixedColumnsLandWhereTheyBelong) {
  std::vector<std::uint8_t> rgba(kWidth * 8 * 4);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Color4B c = columnColour(x);
      std::uint8_t* p = &rgba[(y * kWidth + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  ASSERT_TRUE(testing_support::writePng(assetPath("runs.png"), kWidth, 8, rgba));
  Sprite* ground = Sprite::create();
  ground->setTextureRect(Rect(0.f, 0.f, 320.f, 568.f));
  ground->setColor(Color3B{kGround.r, kGround.g, kGround.b});
  ground->setPosition(160.f, 284.f);
  scene()->addChild(ground);

  struct Case {
    const char* name;
    int left;  // canvas column of the picture's first column
    Color3B tint;
    std::uint8_t opacity;
    bool flipped = false;  // mirrored: column c of the picture lands at left + 63 - c
  };
  const Case cases[] = {
      {"whole", 100, Color3B::WHITE, 255},
      {"cut by the left edge", -15, Color3B::WHITE, 255},
      {"cut by the right edge", 640 - 40, Color3B::WHITE, 255},
      {"tinted", 200, Color3B{128, 255, 64}, 255},
      {"faded", 300, Color3B::WHITE, 128},
      {"flipped", 400, Color3B::WHITE, 255, true},
      {"flipped, cut by the left edge", -21, Color3B::WHITE, 255, true},
      {"flipped, cut by the right edge", 640 - 37, Color3B::WHITE, 255, true},
      {"flipped and faded", 500, Color3B{255, 128, 255}, 160, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sprite* picture = Sprite::create("runs.png");
    ASSERT_NE(picture, nullptr);
    picture->setAnchorPoint(Vec2(0.f, 0.f));
    picture->setPosition(c.left / 2.f, 200.f);
    picture->setColor(c.tint);
    picture->setOpacity(c.opacity);
    picture->setFlippedX(c.flipped);
    scene()->addChild(picture);
    frames(1);
    const int row = 1136 - 400 - 4;
    for (int column = 0; column < kWidth; ++column) {
      const int x = c.left + column;
      if (x < 0 || x >= 640) continue;
      const Color4B got = renderer().pixelAt(x, row);
      const int shown = c.flipped ? kWidth - 1 - column : column;
      const Color4B want = expected(shown, c.tint, c.opacity);
      const int tolerance = columnColour(shown).a == 0 ? 0 : 2;
      EXPECT_TRUE(near(got, want, tolerance)) << "column " << column << " " << got << " " << want;
    }
    picture->removeFromParent();
  }
}

}  // namespace
}  // namespace engine
