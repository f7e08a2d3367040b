// A returning player's game launched through the real application: a fresh
// home-screen state, every action unowned, level 1, full stamina.
#pragma once

#include "app/game_application.h"
#include "engine/director.h"
#include "engine/http.h"
#include "engine/scene.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "tests/support/game_fixture.h"

namespace app_testing {

class LaunchFixture : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    homeState = HomeState{};
    chekedRequest = 0;
    for (int id = 1; id <= ValueManager::kActionCount; ++id) {
      ValueManager::setActionCount(id, 0);
      ValueManager::setActionRank(id, 1);
    }
    ValueManager::setLevel(1);
    store().setBoolForKey("is_not_first_now_key", true);
    store().setBoolForKey("key_is_first_wake_setting_music", true);
    ValueManager::setValueULongLong("play_spot_stamina_key", 3);
  }
  void TearDown() override {
    engine::HttpClient::destroyInstance();
    GameFixture::TearDown();
  }

  // Launches and runs frames until the first screen is up; nullptr unless it is home.
  HomeScene* launchToHome() {
    driver().launch(app_);
    for (int i = 0; i < 10 && !engine::Director::getInstance().getRunningScene(); ++i) {
      driver().stepFrames(1);
    }
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    return scene ? dynamic_cast<HomeScene*>(scene->getChildren().front()) : nullptr;
  }
  static unsigned long long stored(const char* key) { return ValueManager::getValueULongLong(key); }

  GameApplication app_;
};

}  // namespace app_testing
