// The home screen draws the same pixels whether hidden draws are left out or
// not: idle, after a tap on the field, and under dialogs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/director.h"
#include "engine/renderer.h"
#include "tests/scenes/home/home_fixture.h"

namespace home_testing {
namespace {

class HomeRenderTest : public HomeFixture {
 protected:
  void SetUp() override {
    HomeFixture::SetUp();
    returningPlayer();
    ownAction(1, 12);
    openHome();
    auto& director = engine::Director::getInstance();
    director.setRenderer(engine::Renderer::createOffscreen(640, 1136));
    renderer_ = director.getRenderer();
    wait(1.0);
  }

  // Hidden draws of one frame, after comparing it drawn both ways.
  std::uint64_t compareFrames() {
    const std::uint64_t before = renderer_->hiddenDraws();
    renderer_->invalidate();  // drawn whole even when nothing changed
    driver().stepFrames(1);
    const std::uint64_t hidden = renderer_->hiddenDraws() - before;
    const std::string with = shot("with.png");
    renderer_->setOcclusion(false);
    renderer_->renderFrame();
    const std::string without = shot("without.png");
    renderer_->setOcclusion(true);
    EXPECT_FALSE(with.empty());
    EXPECT_TRUE(with == without);
    return hidden;
  }

  std::string shot(const std::string& name) {
    const std::string path = dir_.file(name);
    if (!renderer_->savePng(path)) return "";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  engine::Renderer* renderer_ = nullptr;
  testing_support::TempDir dir_;
};

TEST_F(HomeRenderTest, SamePixelsIdleAfterATapAndUnderDialogs) {
  EXPECT_GE(compareFrames(), 1u);  // the background under the field and footer
  driver().tap(160, 400);          // the field: money and the heroine's reaction
  wait(0.3);
  EXPECT_GE(compareFrames(), 1u);
  driver().tap(300, 174);  // the Of button's dialog
  wait(0.5);
  compareFrames();
  openDialog();
  wait(0.5);
  EXPECT_GE(compareFrames(), 1u);
}

}  // namespace
}  // namespace home_testing
