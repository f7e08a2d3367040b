// Shared setup of the engine core tests: a headless driver without renderer and
// a running scene to put nodes in.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/director.h"
#include "engine/headless.h"
#include "engine/scene.h"

namespace engine {

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessOptions options;
    options.render = false;
    driver_ = std::make_unique<HeadlessDriver>(options);
    scene_ = Scene::create();
    director().runWithScene(scene_);
    driver_->stepFrames(1);
  }
  void TearDown() override { driver_.reset(); }

  Director& director() { return Director::getInstance(); }
  HeadlessDriver& driver() { return *driver_; }
  Scene* scene() { return scene_; }
  void frames(int n) { driver_->stepFrames(n); }

 private:
  std::unique_ptr<HeadlessDriver> driver_;
  Scene* scene_ = nullptr;
};

}  // namespace engine
