// The rewarded movie end to end: the home screen and the real desktop Java
// layer, whose pretend video reports through the settings store.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/application.h"
#include "engine/jni_bridge.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "tests/platform/test_jvm.h"
#include "tests/support/game_fixture.h"

namespace {

class MovieRewardTest : public testing_support::GameFixture {
 protected:
  // Runs frames until done; the layer answers from its own thread within a
  // fraction of a second, the deadline only bounds a broken build.
  bool framesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      driver().stepFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

TEST_F(MovieRewardTest, AWatchedVideoGivesExactlyOneTg) {
  ASSERT_NE(
      test_jvm::start(ZARNET_DESKTOP_JAR, {"-Dzarnet.videoLoadMs=50", "-Dzarnet.videoPlayMs=100"}),
      nullptr);
  engine::JniBridge::registerSettingsNatives();
  homeState = HomeState{};
  store().setBoolForKey("is_not_first_now_key", true);
  store().setBoolForKey("key_is_first_wake_setting_music", true);
  store().setBoolForKey("key_setting_is_play_music", true);
  ValueManager::setValueULongLong("play_spot_stamina_key", 3);
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));

  engine::Scene* scene = HomeScene::createScene();
  runScene(scene);  // the build step asks the layer for a video
  ASSERT_TRUE(framesUntil([] { return homeState.buttonMovie->isVisible(); }));

  driver().tap(30, 157);  // movie button
  driver().stepFrames(1);
  ASSERT_NE(homeState.spriteDetail, nullptr);
  engine::clearRecordedAlerts();
  driver().tap(206, 289);  // watch
  ASSERT_TRUE(framesUntil([] { return ValueManager::getTgCount() > 0; }));
  driver().stepFrames(30);

  EXPECT_EQ(ValueManager::getTgCount(), 1u);
  EXPECT_FALSE(store().getBoolForKey("key_is_get_coin_movie_ad"));
  EXPECT_FALSE(homeState.buttonMovie->isVisible());
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  EXPECT_EQ(engine::recordedAlerts().size(), 1u);
  EXPECT_TRUE(ValueManager::isLockedMovieAd());
}

}  // namespace
