// The real game launched headless over a save of a returning player, for
// tests of what the player sees when the save misbehaves.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "app/game_application.h"
#include "engine/director.h"
#include "engine/http.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "tests/support/game_fixture.h"
#include "tests/support/save_file.h"

namespace save_testing {

constexpr float kFieldX = 160, kFieldY = 450;  // the tap field, away from the heroine
constexpr const char* kNoticeStart = "Progress is not being saved: ";

using testing_support::inFile;
using testing_support::integrityOf;
using testing_support::openOutside;

class SaveGameFixture : public testing_support::GameFixture {
 protected:
  void TearDown() override {
    engine::HttpClient::destroyInstance();
    GameFixture::TearDown();
  }

  // The keys of a player who has been home before, with money, in the open store.
  void returningPlayer(const char* money = "50000") {
    store().setBoolForKey("is_not_first_now_key", true);
    store().setBoolForKey("key_is_first_wake_setting_music", true);
    store().setStringForKey("play_spot_stamina_key", "3");
    store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
    store().setStringForKey("current_money_key", money);
    store().setStringForKey("total_money_key", money);
  }

  // Launches the game and runs frames until its first screen shows.
  void launch() {
    driver().launch(app_);
    for (int i = 0; i < 30 && !engine::Director::getInstance().getRunningScene(); ++i) {
      driver().stepFrames(1);
    }
    ASSERT_NE(engine::Director::getInstance().getRunningScene(), nullptr);
    driver().stepFrames(2);
  }

  void tapField(int times) {
    for (int i = 0; i < times; ++i) {
      driver().tap(kFieldX, kFieldY);
      driver().stepFrames(1);
    }
  }

  std::string notice() {
    for (const auto& label : driver().visibleLabels()) {
      if (label.text.rfind(kNoticeStart, 0) == 0) return label.text;
    }
    return "";
  }

  std::string money() { return store().getStringForKey("current_money_key"); }

  GameApplication app_;
};

}  // namespace save_testing
