// The share sheet and the video player the host draws for the desktop Java
// layer (the real jar): asked for through the platform calls the game makes,
// shown over the running scene, keeping touches and the back key from it.
#include "desktop/platform_overlays.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/headless.h"
#include "engine/jni_bridge.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "platform/native_launcher.h"
#include "tests/platform/test_jvm.h"

namespace {

class PlatformOverlaysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::HeadlessOptions options;
    options.render = false;
    driver_ = std::make_unique<engine::HeadlessDriver>(options);
    ASSERT_NE(test_jvm::start(ZARNET_DESKTOP_JAR,
                              {"-Dzarnet.videoLoadMs=20", "-Dzarnet.videoPlayMs=3000"}),
              nullptr);
    engine::JniBridge::registerSettingsNatives();
    desktop::registerOverlayNatives();
    engine::Scene* scene = engine::Scene::create();
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](engine::Touch*, engine::Event*) {
      ++gameInput_;
      return true;
    };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode, engine::Event*) { ++gameInput_; };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    engine::Director::getInstance().runWithScene(scene);
    driver_->stepFrames(1);
  }
  void TearDown() override { driver_.reset(); }

  bool shown(const char* overlay) { return driver_->findNode(overlay) != nullptr; }
  // Frames until the layer's own thread has answered (bounded by a broken build only).
  bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      driver_->stepFrames(1);
    }
    return true;
  }

  std::unique_ptr<engine::HeadlessDriver> driver_;
  int gameInput_ = 0;
};

TEST_F(PlatformOverlaysTest, ShareShowsTheTextToShareUntilClosed) {
  NativeLauncher::openTweetDialog("#Zarnet \nI found a job! https://zarnet.example/en/1", nullptr,
                                  false);
  driver_->stepFrames(1);
  ASSERT_TRUE(shown(desktop::kShareOverlayName));
  EXPECT_TRUE(driver_->hasText("#Zarnet \nI found a job! https://zarnet.example/en/1"));
  EXPECT_TRUE(driver_->hasText("Close"));

  driver_->tap(160, 500);  // above the sheet
  driver_->pressBack();    // closes the sheet, as a phone's back key does
  driver_->stepFrames(1);
  EXPECT_FALSE(shown(desktop::kShareOverlayName));
  EXPECT_EQ(gameInput_, 0);

  NativeLauncher::openTweetDialog("again", nullptr, false);
  driver_->stepFrames(1);
  driver_->tap(160, 30);  // the close button at the foot of the sheet
  driver_->stepFrames(1);
  EXPECT_FALSE(shown(desktop::kShareOverlayName));
  EXPECT_EQ(gameInput_, 0);
}

TEST_F(PlatformOverlaysTest, WatchShowsTheVideoCountingDownItsSeconds) {
  NativeLauncher::requestRewardedVideo();
  ASSERT_TRUE(eventually(
      [] { return engine::Settings::getInstance().getBoolForKey("key_is_loaded_play_movie_ad"); }));
  NativeLauncher::playingVideoAd();
  driver_->stepFrames(1);
  ASSERT_TRUE(shown(desktop::kVideoOverlayName));
  EXPECT_TRUE(driver_->hasText("Video playing"));
  EXPECT_TRUE(driver_->hasText("3"));

  driver_->tap(160, 284);
  driver_->pressBack();  // a video cannot be left early
  driver_->advance(1.0);
  EXPECT_TRUE(shown(desktop::kVideoOverlayName));
  EXPECT_TRUE(driver_->hasText("2"));
  driver_->advance(1.0);
  EXPECT_TRUE(driver_->hasText("1"));
  driver_->advance(1.05);
  EXPECT_FALSE(shown(desktop::kVideoOverlayName));
  EXPECT_EQ(gameInput_, 0);
}

TEST(PlatformOverlays, NoRunningSceneOrNoSecondsShowsNothing) {
  engine::HeadlessOptions options;
  options.render = false;
  engine::HeadlessDriver driver(options);
  desktop::showShareOverlay("nowhere to show");  // no scene yet
  desktop::showVideoOverlay(5);
  engine::Director::getInstance().runWithScene(engine::Scene::create());
  desktop::showVideoOverlay(0);
  desktop::showVideoOverlay(-3);
  driver.stepFrames(1);
  EXPECT_EQ(driver.findNode(desktop::kVideoOverlayName), nullptr);
  EXPECT_EQ(driver.findNode(desktop::kShareOverlayName), nullptr);
}

}  // namespace
