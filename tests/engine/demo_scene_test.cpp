// The engine's demo: a few sprites, an outlined label, a menu button, a
// scrolling list and a fade to a second scene, driven headless and
// screenshotted (the pictures land in <build>/demo_shots for a look).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "render_fixture.h"

namespace engine {
namespace {

// Vertical gradient, so a wrong flip or offset shows.
bool writeGradient(const std::string& path, int w, int h, Color4B top, Color4B bottom) {
  // The cast comes first so that the product is computed in size_t rather than int.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    // Runs from 0 in the top row to exactly 1 in the last one, which needs a height of at least 2.
    const float t = static_cast<float>(y) / static_cast<float>(h - 1);
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      // The channel difference is an int and may be negative, so the blend works in both
      // directions. Red from 40 to 240 gives 140 at t = 0.5.
      p[0] = static_cast<std::uint8_t>(top.r + (bottom.r - top.r) * t);
      p[1] = static_cast<std::uint8_t>(top.g + (bottom.g - top.g) * t);
      p[2] = static_cast<std::uint8_t>(top.b + (bottom.b - top.b) * t);
      p[3] = 255;
    }
  }
  return testing_support::writePng(path, w, h, rgba);
}

// A round badge with a transparent surround and a notch on its left side.
bool writeBadge(const std::string& path, int size, Color4B color) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
  const float r = size / 2.f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Measured from the pixel's centre, which keeps the disc symmetric: with size 96, x = 0
      // gives -47.5 and x = 95 gives 47.5.
      const float dx = x + 0.5f - r;
      const float dy = y + 0.5f - r;
      // Pixels outside the disc keep the zeros the buffer was filled with, alpha included.
      if (dx * dx + dy * dy > r * r) continue;
      // For size 96 the notch covers x below 32 and the 20 rows from 38 to 57. It is painted
      // white, so a horizontal flip can be seen.
      const bool notch = x < size / 3 && std::abs(dy) < size / 10.f;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = notch ? 255 : color.r;
      p[1] = notch ? 255 : color.g;
      p[2] = notch ? 255 : color.b;
      p[3] = 255;
    }
  }
  return testing_support::writePng(path, size, size, rgba);
}

// Generates the demo's pictures on each run and keeps the screenshots in the build tree, where
// they survive the test.
class DemoSceneTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    std::filesystem::create_directories(assetPath("image/hd"));
    // A failed assertion in SetUp makes gtest skip the test body, so the demo does not run without
    // its pictures.
    ASSERT_TRUE(writeGradient(assetPath("image/hd/back.png"), 640, 1136, Color4B{40, 70, 140, 255},
                              Color4B{240, 180, 200, 255}));
    ASSERT_TRUE(writeBadge(assetPath("image/hd/badge.png"), 96, Color4B{250, 200, 40, 255}));
    picture("image/hd/button.png", 240, 80, Color4B{40, 160, 90, 255});
    picture("image/hd/button_on.png", 240, 80, Color4B{20, 90, 50, 255});
    picture("image/hd/row.png", 520, 100, Color4B{250, 250, 250, 230});
    // Lets the test name pictures without their folder, as in "back.png".
    FileUtils::getInstance().addSearchPath("image/hd");
    shots_ = std::filesystem::path(ZARNET_BINARY_DIR) / "demo_shots";
    std::filesystem::create_directories(shots_);
  }

  std::string shot(const std::string& name) {
    const std::string path = (shots_ / name).string();
    // An ASSERT would not compile here, because it returns void and this method returns a string.
    EXPECT_TRUE(driver().screenshot(path));
    return path;
  }

  std::filesystem::path shots_;
};

TEST_F(DemoSceneTest, BuildsPlaysAndScreenshots) {
  Scene* demo = scene();
  Sprite* back = Sprite::create("back.png");
  ASSERT_NE(back, nullptr);
  back->setPosition(160.f, 284.f);
  // The negative order puts the gradient behind everything added later at the default order.
  demo->addChild(back, -10);

  const Color3B tints[] = {Color3B::WHITE, Color3B{120, 200, 255}, Color3B{255, 120, 120}};
  for (int i = 0; i < 3; ++i) {
    Sprite* badge = Sprite::create("badge.png");
    badge->setPosition(60.f + 100.f * i, 500.f);
    badge->setColor(tints[i]);
    // The third badge alone is mirrored, which moves its notch to the right side.
    badge->setFlippedX(i == 2);
    demo->addChild(badge);
  }

  Label* title = Label::createWithSystemFont("Zarnet デモ", "fonts/missing.ttf", 28.f);
  title->enableOutline(Color4B{35, 86, 126, 0}, 3);
  title->setPosition(160.f, 430.f);
  demo->addChild(title);

  int presses = 0;
  Label* caption = Label::createWithSystemFont("Tap me", "", 16.f);
  auto* item = MenuItemSprite::create(Sprite::create("button.png"), Sprite::create("button_on.png"),
                                      [&](Ref*) {
                                        ++presses;
                                        caption->setString("Pressed " + std::to_string(presses));
                                      });
  item->setPosition(160.f, 370.f);
  Menu* menu = Menu::createWithItem(item);
  demo->addChild(menu);
  caption->setPosition(160.f, 370.f);
  demo->addChild(caption);

  ScrollView* list = ScrollView::create(Size(280.f, 200.f));
  list->setPosition(20.f, 100.f);
  // Ten rows of 56 make 560, so 360 of the content lies outside the 200 high window and there is
  // room to scroll.
  list->setContentSize(Size(280.f, 10 * 56.f));
  list->setContentOffset(list->minContainerOffset());  // the first row at the top
  for (int i = 0; i < 10; ++i) {
    Sprite* row = Sprite::create("row.png");
    row->setAnchorPoint(Vec2());
    // y grows upwards, so the index is reversed: row 0 sits at 9 * 56 + 3 = 507 and row 9 at 3.
    row->setPosition(10.f, (9 - i) * 56.f + 3.f);
    row->setColor(i % 2 ? Color3B{220, 235, 255} : Color3B::WHITE);
    Label* text = Label::createWithSystemFont("Row " + std::to_string(i + 1), "", 14.f);
    text->setTextColor(Color4B::BLACK);
    text->setAnchorPoint(Vec2(0.f, 0.5f));
    text->setPosition(16.f, 25.f);
    row->addChild(text);
    list->addChild(row);
  }
  demo->addChild(list);
  frames(2);
  shot("demo_1_start.png");

  // The button shows its pressed picture while held, then fires.
  const Color4B idle = at(120.f, 360.f);
  driver().touchBegan(160.f, 370.f);
  frames(1);
  const Color4B held = at(120.f, 360.f);
  // The sample lies on the button but beside the centred caption; green falls from 160 in the idle
  // picture to 90 in the pressed one.
  EXPECT_LT(held.g, idle.g);
  driver().touchEnded(160.f, 370.f);
  frames(1);
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(driver().hasText("Pressed 1"));

  // Rows are clipped to the list window: "Row 1" is seen, "Row 9" is not yet.
  EXPECT_TRUE(near(at(20.f, 99.f), at(20.f, 98.f), 12)) << "nothing drawn below the window";
  // Dragging up by 140 moves the content up with the finger. The extra 60 frames let the motion
  // settle, and the check asks for just over 100 of the 140.
  driver().drag(150.f, 150.f, 150.f, 290.f, 0.3);
  frames(60);
  EXPECT_GT(list->getContentOffset().y, list->minContainerOffset().y + 100.f);
  shot("demo_2_scrolled.png");

  // Fade to a second scene: darker halfway, then the new scene.
  Scene* next = Scene::create();
  Label* bye = Label::createWithSystemFont("See you", "", 30.f);
  bye->enableOutline(Color4B::BLACK, 2);
  bye->setPosition(160.f, 284.f);
  next->addChild(bye);
  director().replaceScene(next, 1.f);
  // Read after the request but before the next frame, so the old scene is still at full brightness
  // here.
  const Color4B before = at(160.f, 20.f);
  // The one second fade darkens for about 30 frames. After 20 it is roughly two thirds dark, which
  // leaves well under half of the brightness.
  frames(20);
  const Color4B during = at(160.f, 20.f);
  EXPECT_LT(during.r + during.g + during.b, (before.r + before.g + before.b) / 2);
  shot("demo_3_fading.png");
  // 80 frames in total are past the end of the fade, so the text search sees the new scene and no
  // longer the old one.
  frames(60);
  EXPECT_TRUE(driver().hasText("See you"));
  EXPECT_FALSE(driver().hasText("Pressed 1"));
  const std::string last = shot("demo_4_next.png");
  EXPECT_GT(std::filesystem::file_size(last), 1000u);
}

}  // namespace
}  // namespace engine
