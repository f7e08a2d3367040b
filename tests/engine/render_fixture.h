// Shared setup of the rendering tests: a headless driver with an offscreen
// 640 x 1136 frame (design 320 x 568 at content scale 2, so one design unit is
// two pixels), an asset root in a temp dir and a running scene.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "tests/support/png_file.h"
#include "tests/support/temp_dir.h"

namespace engine {

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { start(640, 1136); }
  void TearDown() override { driver_.reset(); }

  void start(int frameWidth, int frameHeight) {
    driver_.reset();
    HeadlessOptions options;
    options.assetRoot = assets_.path().string();
    options.frameWidth = frameWidth;
    options.frameHeight = frameHeight;
    driver_ = std::make_unique<HeadlessDriver>(options);
    scene_ = Scene::create();
    director().runWithScene(scene_);
    driver_->stepFrames(1);
  }

  Director& director() { return Director::getInstance(); }
  HeadlessDriver& driver() { return *driver_; }
  Renderer& renderer() { return *director().getRenderer(); }
  Scene* scene() { return scene_; }
  void frames(int n) { driver_->stepFrames(n); }

  // Writes a picture of one colour under the asset root; returns its name.
  std::string picture(const std::string& name, int w, int h, Color4B color) {
    std::filesystem::create_directories((assets_.path() / name).parent_path());
    EXPECT_TRUE(testing_support::writeSolidPng(assets_.file(name), w, h, color));
    return name;
  }
  std::string assetPath(const std::string& name) const { return assets_.file(name); }

  // The pixel under a design point (frame 640 x 1136, no letterbox).
  Color4B at(float x, float y) {
    return renderer().pixelAt(static_cast<int>(std::floor(x * 2.f)),
                              static_cast<int>(std::floor((568.f - y) * 2.f)));
  }

 private:
  testing_support::TempDir assets_;
  std::unique_ptr<HeadlessDriver> driver_;
  Scene* scene_ = nullptr;
};

// A solid rectangle, anchor bottom-left.
inline Sprite* block(float x, float y, float w, float h, Color3B color) {
  Sprite* s = Sprite::create();
  s->setTextureRect(Rect(0.f, 0.f, w, h));
  s->setAnchorPoint(Vec2());
  s->setPosition(x, y);
  s->setColor(color);
  return s;
}

inline bool near(Color4B actual, Color4B expected, int tolerance = 3) {
  return std::abs(actual.r - expected.r) <= tolerance &&
         std::abs(actual.g - expected.g) <= tolerance &&
         std::abs(actual.b - expected.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
  return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

}  // namespace engine
