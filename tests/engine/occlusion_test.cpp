// Draws hidden under opaque pictures are left out without changing a pixel:
// each case is rendered with and without occlusion and the frames compared.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "engine/label.h"
#include "engine/sprite.h"
#include "render_fixture.h"

namespace engine {
namespace {

using OcclusionTest = RenderTest;

// The whole file is read in binary mode. A file that cannot be opened gives an empty string, so
// the test asserts that both PNGs were saved before it compares them.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Case {
  const char* name;
  std::function<void(Scene*)> build;  // over a full-screen opaque background
  std::uint64_t hidden;               // draws left out per frame
};

// The position is the picture's centre, and the returned sprite lets a case change its opacity or
// z order in the same statement.
Sprite* put(Scene* scene, const std::string& file, float x, float y) {
  Sprite* s = Sprite::create(file);
  s->setPosition(x, y);
  scene->addChild(s);
  return s;
}

// Two opaque halves covering the whole canvas (design 320 x 284 each).
void halves(Scene* scene, float topY = 426.f) {
  // At two pixels per unit, 640 x 568 pixels are 320 x 284 units, so this half spans y 0 to 284.
  put(scene, "blue.png", 160.f, 142.f);
  // At 426 this half spans y 284 to 568 and meets the blue one exactly. At 426.5 it starts at
  // 284.5, which leaves one row of pixels uncovered.
  put(scene, "green.png", 160.f, topY);
}

TEST_F(OcclusionTest, LeavesOutOnlyWhatOpaquePicturesHide) {
  std::vector<std::uint8_t> soft(40 * 40 * 4, 200);  // translucent everywhere
  ASSERT_TRUE(testing_support::writePng(assetPath("soft.png"), 40, 40, soft));
  // Written once for all cases: start() replaces the driver and the scene, but the fixture keeps
  // its asset directory.
  picture("blue.png", 640, 568, Color4B{0, 0, 255, 255});
  picture("green.png", 640, 568, Color4B{0, 255, 0, 255});
  picture("red.png", 640, 1136, Color4B{255, 0, 0, 255});
  const Case cases[] = {
      {"halves hide the background and a label under them",
       [](Scene* scene) {
         Label* under = Label::createWithSystemFont("under", "", 20.f);
         under->setPosition(100.f, 100.f);
         scene->addChild(under);
         halves(scene);
         put(scene, "soft.png", 160.f, 284.f);  // drawn after: stays
       },
       2},
      {"a one-pixel gap keeps the background", [](Scene* scene) { halves(scene, 426.5f); }, 0},
      {"a picture one pixel out of a cover stays",
       [](Scene* scene) {
         // Column 9 of this picture shows beside the blue one, which also covers only the lower
         // half of the background.
         put(scene, "soft.png", 14.5f, 100.f)->setOpacity(255);  // pixels 9 to 48
         put(scene, "blue.png", 165.f, 142.f);                   // pixels 10 to 649
       },
       0},
      {"a picture scaled down hides nothing",
       [](Scene* scene) {
         put(scene, "soft.png", 310.f, 513.f)->setOpacity(255);  // at the right edge
         halves(scene);
         // At 0.99 the upper half is 316.8 units wide and ends at x 318.4, so the soft picture,
         // spanning 300 to 320, still shows at the edge.
         scene->getChildren().back()->setScale(0.99f);
       },
       0},
      {"a faded picture hides nothing",
       [](Scene* scene) {
         halves(scene);
         scene->getChildren().back()->setOpacity(254);
       },
       0},
      {"translucent pictures hide nothing",
       [](Scene* scene) {
         Sprite* big = put(scene, "soft.png", 160.f, 284.f);
         big->setScale(10.f);
       },
       0},
      {"tinted pictures and solid rects at full opacity hide",
       [](Scene* scene) {
         halves(scene);
         scene->getChildren().back()->setColor(Color3B{90, 200, 40});
         Sprite* panel = Sprite::create();
         panel->setTextureRect(Rect(0.f, 0.f, 100.f, 100.f));
         panel->setColor(Color3B{10, 20, 30});
         panel->setPosition(160.f, 284.f);
         scene->addChild(panel);
         // It spans y 274 to 294, across the seam of the halves at 284, but lies wholly within the
         // panel's 234 to 334. With the background that makes two.
         put(scene, "soft.png", 160.f, 284.f)->setLocalZOrder(-1);  // under the panel
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(640, 1136);
    put(scene(), "red.png", 160.f, 284.f);
    c.build(scene());
    frames(1);
    // The counter is a running total, so the frames drawn so far are subtracted.
    const std::uint64_t before = renderer().hiddenDraws();
    renderer().invalidate();  // an unchanged frame is not drawn again
    frames(1);
    EXPECT_EQ(renderer().hiddenDraws() - before, c.hidden);
    ASSERT_TRUE(renderer().savePng(assetPath("with.png")));
    renderer().setOcclusion(false);
    frames(1);
    ASSERT_TRUE(renderer().savePng(assetPath("without.png")));
    // Measured from the same start, so the frame without occlusion must have added nothing to the
    // total.
    EXPECT_EQ(renderer().hiddenDraws() - before, c.hidden);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the bytes of both PNGs.
    EXPECT_TRUE(fileBytes(assetPath("with.png")) == fileBytes(assetPath("without.png")));
  }
}

}  // namespace
}  // namespace engine
