// Frames are drawn only where their draw list changed; the director tells the
// host how long it may sleep.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "engine/actions.h"
#include "engine/label.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"
#include "render_fixture.h"

namespace engine {
namespace {

class FrameSkipTest : public RenderTest {
 protected:
  // A solid rectangle added to the scene.
  Sprite* block(float x, float y, float w, float h, Color3B color) {
    Sprite* s = engine::block(x, y, w, h, color);
    scene()->addChild(s);
    return s;
  }
  std::string png(Renderer& r, const char* name) {
    const std::string path = assetPath(name);
    if (!r.savePng(path)) return "";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The frame on the canvas equals the same state drawn whole by a fresh renderer.
  bool sameAsWhole() {
    auto whole = Renderer::createOffscreen(renderer().pixelWidth(), renderer().pixelHeight());
    whole->renderFrame();
    const std::string a = png(renderer(), "part.png");
    return !a.empty() && a == png(*whole, "whole.png");
  }
  // One frame; how many it presented.
  std::uint64_t presentedBy(int n = 1) {
    const std::uint64_t before = renderer().presentedFrames();
    frames(n);
    return renderer().presentedFrames() - before;
  }
  static bool overlap(const Rect& a, const Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
  }
  static bool inside(const Rect& inner, const Rect& outer) {
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
  }
};

TEST_F(FrameSkipTest, AnUnchangedFrameIsNeitherDrawnNorShown) {
  block(0.f, 0.f, 320.f, 568.f, Color3B{200, 180, 190});
  Label* label = Label::createWithSystemFont("¥1,000", "", 16.f);
  label->setPosition(160.f, 500.f);
  scene()->addChild(label);
  EXPECT_EQ(presentedBy(), 1u);
  EXPECT_EQ(presentedBy(30), 0u);
  EXPECT_FALSE(Director::getInstance().mainLoop(1.0 / 60));
  label->setString("¥1,000");  // the same text
  EXPECT_EQ(presentedBy(), 0u);
  renderer().invalidate();  // an exposed window
  EXPECT_EQ(presentedBy(), 1u);
  ASSERT_EQ(renderer().redrawnRects().size(), 1u);
  EXPECT_EQ(renderer().redrawnRects()[0].size.width, 640.f);
  EXPECT_EQ(renderer().redrawnRects()[0].size.height, 1136.f);
}

TEST_F(FrameSkipTest, AChangedFrameRedrawsOnlyWhereItsDrawsChanged) {
  block(0.f, 0.f, 320.f, 568.f, Color3B{200, 180, 190});
  block(20.f, 20.f, 280.f, 200.f, Color3B{40, 60, 200})->setOpacity(128);
  Label* money = Label::createWithSystemFont("¥1,000", "", 16.f);
  money->setPosition(160.f, 500.f);
  scene()->addChild(money);
  Sprite* walker = block(40.f, 100.f, 30.f, 60.f, Color3B{250, 250, 0});
  frames(1);

  // The label's text: one rectangle around the label, the rest untouched.
  money->setString("¥1,001");
  EXPECT_EQ(presentedBy(), 1u);
  std::vector<Rect> rects = renderer().redrawnRects();
  ASSERT_EQ(rects.size(), 1u);
  const Rect box = money->getBoundingBox();
  // The label's box in pixels, with the one-pixel margin of a draw's reach.
  const Rect labelPixels(box.getMinX() * 2 - 2, (568 - box.getMaxY()) * 2 - 2,
                         box.size.width * 2 + 4, box.size.height * 2 + 4);
  EXPECT_TRUE(inside(rects[0], labelPixels));
  EXPECT_TRUE(sameAsWhole());

  // A sprite moving and the label changing: two rectangles, far apart.
  walker->setPosition(43.f, 100.f);
  money->setString("¥1,002");
  EXPECT_EQ(presentedBy(), 1u);
  rects = renderer().redrawnRects();
  EXPECT_EQ(rects.size(), 2u);
  EXPECT_TRUE(sameAsWhole());

  // A draw appearing, colour, opacity and visibility changing all redraw.
  Sprite* extra = block(200.f, 300.f, 20.f, 20.f, Color3B{0, 200, 0});
  EXPECT_EQ(presentedBy(), 1u);
  EXPECT_TRUE(sameAsWhole());
  extra->setColor(Color3B{200, 0, 0});
  EXPECT_EQ(presentedBy(), 1u);
  extra->setOpacity(100);
  EXPECT_EQ(presentedBy(), 1u);
  EXPECT_TRUE(sameAsWhole());
  extra->setVisible(false);
  EXPECT_EQ(presentedBy(), 1u);
  EXPECT_TRUE(sameAsWhole());
}

// A label whose new text differs in its last digit redraws only the pixels
// that changed, and a draw listed between two changes that did not change
// itself is not redrawn; the frame stays the same as a whole redraw.
TEST_F(FrameSkipTest, ANewTextRedrawsOnlyThePixelsThatChanged) {
  block(0.f, 0.f, 320.f, 568.f, Color3B{200, 180, 190});
  block(150.f, 470.f, 160.f, 60.f, Color3B{40, 60, 200})->setOpacity(128);  // under the money
  Sprite* walker = block(40.f, 100.f, 30.f, 60.f, Color3B{250, 250, 0});
  Sprite* still = block(120.f, 250.f, 80.f, 80.f, Color3B{0, 120, 0});
  Label* money = Label::createWithSystemFont("¥1,234,560", "", 20.f);
  money->enableOutline(Color4B{90, 40, 20, 255}, 2);
  money->setAnchorPoint(Vec2(1.f, 0.5f));
  money->setPosition(300.f, 500.f);
  scene()->addChild(money);
  frames(1);
  const Rect box = money->getBoundingBox();
  const float labelWidth = box.size.width * 2;

  for (const char* text : {"¥1,234,561", "¥1,234,568", "¥1,234,518"}) {
    SCOPED_TRACE(text);
    money->setString(text);
    ASSERT_EQ(money->getBoundingBox().size.width, box.size.width) << "the test needs one width";
    EXPECT_EQ(presentedBy(), 1u);
    const std::vector<Rect> rects = renderer().redrawnRects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_LT(rects[0].size.width, labelWidth / 2);  // the last digits, not the whole label
    EXPECT_GE(rects[0].getMaxX(), box.getMaxX() * 2 - 30);
    EXPECT_TRUE(sameAsWhole());
  }

  // The walker and the money in one frame: the square listed between them is
  // left alone.
  walker->setPosition(43.f, 100.f);
  money->setString("¥1,234,519");
  EXPECT_EQ(presentedBy(), 1u);
  const Rect square = still->getBoundingBox();
  const Rect squarePixels(square.getMinX() * 2, (568 - square.getMaxY()) * 2, square.size.width * 2,
                          square.size.height * 2);
  for (const Rect& r : renderer().redrawnRects()) EXPECT_FALSE(overlap(r, squarePixels));
  EXPECT_TRUE(sameAsWhole());
  still->setColor(Color3B{0, 0, 120});  // a change of its own still redraws it
  EXPECT_EQ(presentedBy(), 1u);
  EXPECT_TRUE(sameAsWhole());
}

// SDL's scaled copies come out differently under another clip, so one that
// overlaps a change is redrawn whole, and the frame stays the same as a
// whole redraw.
TEST_F(FrameSkipTest, AScaledPictureOverAChangeIsRedrawnWhole) {
  picture("dot.png", 8, 8, Color4B{30, 200, 90, 200});
  block(0.f, 0.f, 320.f, 568.f, Color3B{200, 180, 190});
  Sprite* mover = block(100.f, 100.f, 20.f, 20.f, Color3B{0, 0, 255});
  Sprite* scaled = Sprite::create("dot.png");
  scaled->setScale(7.3f);
  scaled->setPosition(110.f, 110.f);
  scene()->addChild(scaled);
  frames(1);
  mover->setPosition(101.f, 100.f);
  EXPECT_EQ(presentedBy(), 1u);
  const Rect box = scaled->getBoundingBox();
  const Rect pixels(box.getMinX() * 2, (568 - box.getMaxY()) * 2, box.size.width * 2,
                    box.size.height * 2);
  bool covered = false;
  for (const Rect& r : renderer().redrawnRects()) covered = covered || inside(pixels, r);
  EXPECT_TRUE(covered);
  EXPECT_TRUE(sameAsWhole());
}

// An unscaled picture lands on the pixel its position rounds to: moving it by
// less than that draws nothing new; a scaled one is drawn at every step.
TEST_F(FrameSkipTest, APictureMovedWithinItsPixelIsNotDrawnAgain) {
  picture("walker.png", 30, 50, Color4B{250, 120, 30, 255});
  picture("dot.png", 8, 8, Color4B{30, 200, 90, 200});
  block(0.f, 0.f, 320.f, 568.f, Color3B{200, 180, 190});
  Sprite* walker = Sprite::create("walker.png");
  walker->setPosition(100.f, 200.f);
  scene()->addChild(walker);
  frames(1);
  // Design units are two pixels: 100.1 and 100.2 are pixel 200 (and 200.4).
  for (const float x : {100.1f, 100.2f, 100.1f}) {
    walker->setPosition(x, 200.f);
    EXPECT_EQ(presentedBy(), 0u) << x;
  }
  EXPECT_TRUE(sameAsWhole());
  walker->setPosition(100.3f, 200.f);  // pixel 200.6: the next one
  EXPECT_EQ(presentedBy(), 1u);
  EXPECT_TRUE(sameAsWhole());
  walker->setPosition(100.3f, 200.1f);
  EXPECT_EQ(presentedBy(), 0u);
  walker->setPosition(100.3f, 200.3f);
  EXPECT_EQ(presentedBy(), 1u);
  EXPECT_TRUE(sameAsWhole());

  Sprite* scaled = Sprite::create("dot.png");
  scaled->setScale(3.3f);
  scaled->setPosition(200.f, 300.f);
  scene()->addChild(scaled);
  frames(1);
  scaled->setPosition(200.1f, 300.f);
  EXPECT_EQ(presentedBy(), 1u);
  EXPECT_TRUE(sameAsWhole());
}

// The fade between scenes is part of the list: its steps are drawn, and the
// still scene after it is not.
TEST_F(FrameSkipTest, AFadeDrawsEveryStep) {
  block(0.f, 0.f, 320.f, 568.f, Color3B{200, 180, 190});
  frames(1);
  Scene* next = Scene::create();
  Director::getInstance().replaceScene(next, 0.5f);
  EXPECT_GE(presentedBy(10), 8u);  // steps that round to the same darkness look the same
  EXPECT_TRUE(sameAsWhole());
  frames(40);
  EXPECT_EQ(presentedBy(5), 0u);
  EXPECT_TRUE(sameAsWhole());
}

TEST_F(FrameSkipTest, TheDirectorSaysHowLongNothingIsDue) {
  Director& director = Director::getInstance();
  frames(2);
  EXPECT_EQ(director.secondsUntilNextFrame(), std::numeric_limits<double>::infinity());

  Node* node = Node::create();
  scene()->addChild(node);
  node->schedule([](float) {}, 0.5f, "tick");
  frames(12);  // 0.2 s counted
  EXPECT_NEAR(director.secondsUntilNextFrame(), 0.3, 1e-6);
  Node* paused = Node::create();
  scene()->addChild(paused);
  paused->schedule([](float) {}, 0.1f, "fast");
  paused->pause();  // a paused node's timer is not due
  EXPECT_NEAR(director.secondsUntilNextFrame(), 0.3, 1e-6);

  node->runAction(MoveBy::create(0.1f, Vec2(10.f, 0.f)));
  EXPECT_EQ(director.secondsUntilNextFrame(), 0.0);  // an action steps every frame
  frames(7);
  EXPECT_GT(director.secondsUntilNextFrame(), 0.0);  // done

  node->scheduleUpdate();
  EXPECT_EQ(director.secondsUntilNextFrame(), 0.0);
  node->unscheduleUpdate();
  EXPECT_GT(director.secondsUntilNextFrame(), 0.0);

  // An update that only polls runs in the frames drawn anyway, and at least
  // every tenth of a second; one that animates needs every frame.
  struct Poller : Node {
    bool canWait = true;
    int updates = 0;
    void update(float) override { ++updates; }
    bool updateCanWait() const override { return canWait; }
  };
  auto* poller = new Poller;
  poller->autorelease();
  scene()->addChild(poller);
  poller->scheduleUpdate();
  EXPECT_NEAR(director.secondsUntilNextFrame(), 0.1, 1e-9);
  frames(3);
  EXPECT_EQ(poller->updates, 3) << "every frame still runs it";
  poller->canWait = false;
  EXPECT_EQ(director.secondsUntilNextFrame(), 0.0);
  poller->unscheduleUpdate();

  director.pushScene(Scene::create());
  EXPECT_EQ(director.secondsUntilNextFrame(), 0.0);  // a scene change waits
  frames(1);

  // Posted work is due at once and wakes a sleeping host.
  int wakes = 0;
  director.setWakeUp([&] { ++wakes; });
  director.postToMainThread([] {});
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(director.secondsUntilNextFrame(), 0.0);
  director.setWakeUp(nullptr);
}

}  // namespace
}  // namespace engine
