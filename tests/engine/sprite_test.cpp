/*
 * Draws sprites through the render fixture and compares pixels read back from the screen, along
 * with sizes, cache counts and decode counts. A typical test writes a small PNG, creates a sprite
 * from it, adds it to the scene, runs a frame and samples colours. Positions and sizes are in
 * design units, with two picture pixels to a unit and y growing upward, and a sprite is centred on
 * its position unless its anchor is changed. A sprite that is not added to the scene lives only
 * until a frame drains the pool.
 */
#include "engine/sprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "render_fixture.h"

namespace engine {
namespace {

using SpriteTest = RenderTest;

TEST_F(SpriteTest, CreateResolvesThroughSearchPathsAndSizesByContentScale) {
  picture("image/hd/box.png", 40, 20, Color4B::WHITE);
  // The picture is asked for by its bare name, so only this search path can lead to it.
  FileUtils::getInstance().addSearchPath("image/hd");

  EXPECT_EQ(Sprite::create("missing.png"), nullptr);
  Sprite* sprite = Sprite::create("box.png");
  ASSERT_NE(sprite, nullptr);
  // 40 x 20 pixels become 20 x 10 units, while the texture below still reports the file's own 40.
  EXPECT_EQ(sprite->getContentSize(), Size(20.f, 10.f));
  EXPECT_EQ(sprite->getTexture()->pixelWidth(), 40);
  EXPECT_EQ(sprite->getTexture()->path(), assetPath("image/hd/box.png"));

  // Not a picture at all: no sprite either.
  picture("image/hd/junk.png", 1, 1, Color4B::WHITE);
  { std::ofstream(assetPath("image/hd/junk.png")) << "not a png"; }
  // This name does resolve to a file, so the null comes from its content, unlike missing.png
  // above.
  EXPECT_EQ(Sprite::create("junk.png"), nullptr);
}

// Pictures are measured when loaded and decoded only once drawn: hidden ones
// and ones under an opaque picture cost no decoding.
TEST_F(SpriteTest, PicturesAreDecodedWhenFirstDrawn) {
  picture("small.png", 40, 40, Color4B{200, 10, 10, 255});
  picture("under.png", 100, 100, Color4B{10, 200, 10, 255});
  // 640 x 1136 pixels are 320 x 568 units, which covers the whole screen once centred at (160,
  // 284).
  picture("cover.png", 640, 1136, Color4B{10, 10, 200, 255});
  // The counter is static and may include work done by earlier tests, so only differences from
  // here are compared.
  const std::uint64_t start = Texture::decodes();
  Sprite* small = Sprite::create("small.png");
  Sprite* under = Sprite::create("under.png");
  Sprite* cover = Sprite::create("cover.png");
  ASSERT_TRUE(small && under && cover);
  EXPECT_EQ(small->getContentSize(), Size(20.f, 20.f));
  EXPECT_EQ(Texture::decodes(), start);
  small->setVisible(false);
  // Adding order is drawing order: the cover hides the one before it, and the small picture lies
  // on top once it is shown.
  for (Sprite* s : {under, cover, small}) {
    s->setPosition(160.f, 284.f);
    scene()->addChild(s);
  }
  frames(2);
  EXPECT_EQ(Texture::decodes(), start + 1);  // the cover only
  EXPECT_TRUE(near(at(160.f, 284.f), Color4B{10, 10, 200, 255}));
  small->setVisible(true);
  // A second sprite of the same file shares the texture, so the two together add one decode, not
  // two.
  scene()->addChild(Sprite::create("small.png"));
  frames(2);
  EXPECT_EQ(Texture::decodes(), start + 2);
  EXPECT_TRUE(near(at(160.f, 284.f), Color4B{200, 10, 10, 255}));
}

TEST_F(SpriteTest, CacheSharesOneTexturePerPathUntilPurgedUnused) {
  picture("a.png", 4, 4, Color4B::WHITE);
  picture("b.png", 4, 4, Color4B::WHITE);
  TextureCache& cache = director().getTextureCache();
  Sprite* first = Sprite::create("a.png");
  Sprite* second = Sprite::create("a.png");
  Sprite* other = Sprite::create("b.png");
  ASSERT_TRUE(first && second && other);
  EXPECT_EQ(first->getTexture(), second->getTexture());
  EXPECT_EQ(cache.count(), 2u);
  EXPECT_EQ(cache.getTextureForKey("a.png"), first->getTexture());
  scene()->addChild(first);
  scene()->addChild(other);
  frames(1);  // drains the pool: second is gone, first and other live on

  director().purgeCachedData();
  EXPECT_EQ(cache.count(), 2u);  // both still shown

  // Taken after a frame has drawn both pictures, so both uploads are in the count.
  const std::size_t uploads = renderer().residentTextures();
  // Removal drops the scene's hold on the sprite and leaves b.png unused. No frame runs before the
  // purge, so the release has to take effect at once.
  other->removeFromParent();
  director().purgeCachedData();
  EXPECT_EQ(cache.count(), 1u);
  EXPECT_EQ(renderer().residentTextures(), uploads - 1);  // its upload went with it
  EXPECT_EQ(cache.getTextureForKey("b.png"), nullptr);
  EXPECT_NE(cache.getTextureForKey("a.png"), nullptr);

  // An unused picture loaded this frame is dropped by the next purge too.
  EXPECT_NE(cache.addImage("b.png"), nullptr);
  // A failed load must leave no entry behind, or the final count would not return to 1.
  EXPECT_EQ(cache.addImage("none.png"), nullptr);
  director().purgeCachedData();
  EXPECT_EQ(cache.count(), 1u);
}

TEST_F(SpriteTest, SetTextureSwapsPictureInPlace) {
  picture("small.png", 10, 10, Color4B::WHITE);
  picture("wide.png", 60, 20, Color4B::WHITE);
  Sprite* sprite = Sprite::create("small.png");
  ASSERT_NE(sprite, nullptr);
  sprite->setPosition(100.f, 100.f);
  sprite->setTexture("wide.png");
  EXPECT_EQ(sprite->getContentSize(), Size(30.f, 10.f));
  EXPECT_EQ(sprite->getTexture(), director().getTextureCache().getTextureForKey("wide.png"));
  EXPECT_EQ(sprite->getPosition(), Vec2(100.f, 100.f));
  // A picture that cannot be loaded clears the texture and the size; the sprite does not keep
  // showing the wide one.
  sprite->setTexture("gone.png");
  EXPECT_EQ(sprite->getTexture(), nullptr);
  EXPECT_EQ(sprite->getContentSize(), Size());
}

TEST_F(SpriteTest, DrawsTintOpacityAndFlips) {
  // Left half red, right half blue.
  std::vector<std::uint8_t> rgba(20 * 10 * 4);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      // Four bytes per pixel, rows from the top. Green is never written and stays at the vector's
      // initial zero.
      std::uint8_t* p = &rgba[(y * 20 + x) * 4];
      p[0] = x < 10 ? 255 : 0;
      p[2] = x < 10 ? 0 : 255;
      p[3] = 255;
    }
  }
  ASSERT_TRUE(testing_support::writePng(assetPath("halves.png"), 20, 10, rgba));
  picture("white.png", 20, 20, Color4B::WHITE);

  Sprite* plain = Sprite::create("halves.png");
  Sprite* flipped = Sprite::create("halves.png");
  Sprite* tinted = Sprite::create("white.png");
  Sprite* faded = Sprite::create("white.png");
  // 20 x 10 pixels are 10 x 5 units, so this sprite spans x 45 to 55 and the samples at 46 and 54
  // fall in different halves.
  plain->setPosition(50.f, 500.f);
  flipped->setPosition(50.f, 400.f);
  flipped->setFlippedX(true);
  tinted->setPosition(50.f, 300.f);
  // The tint multiplies the picture, so a white one shows exactly the tint.
  tinted->setColor(Color3B{0, 200, 0});
  faded->setPosition(50.f, 200.f);
  // White at 128 of 255 over the black background gives the grey 128 sampled below.
  faded->setOpacity(128);
  // Cut by the screen's left edge: the flip still maps the shown part right.
  Sprite* cut = Sprite::create("halves.png");
  cut->setPosition(2.f, 100.f);  // spans x -3 to 7
  cut->setFlippedX(true);
  // Top half red, bottom half blue; flipped vertically.
  std::vector<std::uint8_t> bands(20 * 10 * 4);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      std::uint8_t* p = &bands[(y * 20 + x) * 4];
      p[0] = y < 5 ? 255 : 0;
      p[2] = y < 5 ? 0 : 255;
      p[3] = 255;
    }
  }
  ASSERT_TRUE(testing_support::writePng(assetPath("bands.png"), 20, 10, bands));
  Sprite* upsideDown = Sprite::create("bands.png");
  upsideDown->setPosition(150.f, 100.f);
  upsideDown->setFlippedY(true);
  for (Sprite* s : {plain, flipped, tinted, faded, cut, upsideDown}) scene()->addChild(s);
  frames(1);
  // The centre is at x 2, so 0.5 lies in the left half, which shows blue after the flip, and 4 in
  // the right half, which shows red.
  EXPECT_TRUE(near(at(0.5f, 100.f), Color4B{0, 0, 255, 255})) << at(0.5f, 100.f);
  EXPECT_TRUE(near(at(4.f, 100.f), Color4B{255, 0, 0, 255})) << at(4.f, 100.f);
  // y grows upward, so 101 is above the centre and shows the file's bottom half, blue, after the
  // flip.
  EXPECT_TRUE(near(at(150.f, 101.f), Color4B{0, 0, 255, 255})) << at(150.f, 101.f);
  EXPECT_TRUE(near(at(150.f, 98.5f), Color4B{255, 0, 0, 255})) << at(150.f, 98.5f);

  EXPECT_TRUE(near(at(46.f, 500.f), Color4B{255, 0, 0, 255})) << at(46.f, 500.f);
  EXPECT_TRUE(near(at(54.f, 500.f), Color4B{0, 0, 255, 255})) << at(54.f, 500.f);
  EXPECT_TRUE(near(at(46.f, 400.f), Color4B{0, 0, 255, 255})) << at(46.f, 400.f);
  EXPECT_TRUE(near(at(54.f, 400.f), Color4B{255, 0, 0, 255})) << at(54.f, 400.f);
  EXPECT_TRUE(near(at(50.f, 300.f), Color4B{0, 200, 0, 255})) << at(50.f, 300.f);
  EXPECT_TRUE(near(at(50.f, 200.f), Color4B{128, 128, 128, 255})) << at(50.f, 200.f);
  EXPECT_TRUE(near(at(70.f, 200.f), Color4B::BLACK));  // outside every sprite
}

TEST_F(SpriteTest, OpacityIsNotCascadedToChildren) {
  picture("white.png", 20, 20, Color4B::WHITE);
  Sprite* parent = Sprite::create("white.png");
  Sprite* child = Sprite::create("white.png");
  parent->setPosition(100.f, 100.f);
  // Were opacity passed down, the child would vanish along with the parent.
  parent->setOpacity(0);
  // Measured from the parent's lower left corner, which is at (95, 95): the child's centre lands
  // on 95 + 40 = 135 and 95 + 5 = 100, the point sampled below.
  child->setPosition(40.f, 5.f);  // to the right of the parent (10 x 10 each)
  parent->addChild(child);
  scene()->addChild(parent);
  frames(1);
  EXPECT_TRUE(near(at(100.f, 100.f), Color4B::BLACK));
  EXPECT_TRUE(near(at(135.f, 100.f), Color4B::WHITE)) << at(135.f, 100.f);
}

TEST_F(SpriteTest, EmptySpriteWithRectIsASolidRectangle) {
  Sprite* empty = Sprite::create();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getContentSize(), Size());
  EXPECT_EQ(empty->getTexture(), nullptr);

  Sprite* cover = Sprite::create();
  // Without a texture, the rect gives the sprite its size and the colour fills it.
  cover->setTextureRect(Rect(0.f, 0.f, 100.f, 50.f));
  cover->setColor(Color3B{10, 20, 250});
  // A zero anchor puts the lower left corner on the position, so the rectangle covers x 20 to 120
  // and y 20 to 70. That is why (119, 69) is inside and (121, 71) outside.
  cover->setAnchorPoint(Vec2());
  cover->setPosition(20.f, 20.f);
  EXPECT_EQ(cover->getContentSize(), Size(100.f, 50.f));

  Sprite* dim = Sprite::create();
  // Covers the whole screen and is added last, so if it drew at all, each sample below would turn
  // white.
  dim->setTextureRect(Rect(0.f, 0.f, 320.f, 568.f));
  dim->setColor(Color3B::WHITE);
  dim->setAnchorPoint(Vec2());
  dim->setOpacity(0);  // an invisible tap area draws nothing

  scene()->addChild(empty);
  scene()->addChild(cover);
  scene()->addChild(dim);
  frames(1);
  EXPECT_TRUE(near(at(25.f, 25.f), Color4B{10, 20, 250, 255})) << at(25.f, 25.f);
  EXPECT_TRUE(near(at(119.f, 69.f), Color4B{10, 20, 250, 255}));
  EXPECT_TRUE(near(at(121.f, 71.f), Color4B::BLACK));
  EXPECT_TRUE(near(at(300.f, 500.f), Color4B::BLACK));
}

TEST_F(SpriteTest, TextureRectShowsPartOfThePicture) {
  std::vector<std::uint8_t> rgba(20 * 10 * 4);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      std::uint8_t* p = &rgba[(y * 20 + x) * 4];
      p[0] = x < 10 ? 255 : 0;
      p[1] = x < 10 ? 0 : 255;
      p[3] = 255;
    }
  }
  ASSERT_TRUE(testing_support::writePng(assetPath("halves.png"), 20, 10, rgba));
  Sprite* sprite = Sprite::create("halves.png");
  // The picture is 10 x 5 units, so x 5 to 10 selects pixel columns 10 to 19, the green ones.
  sprite->setTextureRect(Rect(5.f, 0.f, 5.f, 5.f));  // the right half, design units
  sprite->setPosition(100.f, 100.f);
  scene()->addChild(sprite);
  frames(1);
  EXPECT_EQ(sprite->getContentSize(), Size(5.f, 5.f));
  // This point is left of the sprite's centre. If the whole picture were squeezed into the 5 x 5
  // sprite, it would be red here.
  EXPECT_TRUE(near(at(99.f, 99.f), Color4B{0, 255, 0, 255})) << at(99.f, 99.f);
}

}  // namespace
}  // namespace engine
