// The achievement screen over a fresh save in the headless engine, with
// helpers that set the saved state the rules read and tap rows of the list.
#pragma once

#include <string>

#include "engine/director.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "game/value_manager.h"
#include "scenes/achievement/achievement_scene.h"
#include "scenes/achievement/achievement_state.h"
#include "tests/support/game_fixture.h"
#include "text/localized_string.h"

namespace achievement_testing {

using VM = ValueManager;

class AchievementFixture : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    store().setBoolForKey("key_setting_is_play_music", true);
    store().setBoolForKey("key_is_first_wake_setting_music", true);
    store().setBoolForKey("is_not_first_now_key", true);
    for (int id = 1; id <= VM::kActionCount; ++id) {
      VM::setActionCount(id, 0);
      VM::setActionRank(id, 1);
    }
    VM::setLevel(1);
  }

  void ownEveryAction() {
    for (int id = 1; id <= VM::kActionCount; ++id) VM::setActionCount(id, 1);
  }
  void setFlag(const std::string& key, bool on = true) { store().setBoolForKey(key.c_str(), on); }
  void visitSpots(int last) {
    for (int spot = 1; spot <= last; ++spot) setFlag(VM::keyWithId("is_went_play_spot_key_", spot));
  }
  // A save in which all fifty achievements are cleared and unlocked.
  void clearEverything() {
    store().setStringForKey("tap_count_key", "10000");
    VM::setLevel(50000);
    for (int id = 1; id <= VM::kActionCount; ++id) {
      VM::setActionCount(id, 100);
      VM::setActionRank(id, 4);
    }
    for (char const* flag :
         {"engaged_play_spot_3_key", "engaged_play_spot_13_key", "escaped_play_spot_4_key",
          "escaped_play_spot_8_key", "escaped_play_spot_10_key"}) {
      setFlag(flag);
    }
    visitSpots(VM::kPlaySpotCount);
  }

  AchievementScene* openAchievements() {
    engine::Scene* scene = AchievementScene::createScene();
    runScene(scene);
    return dynamic_cast<AchievementScene*>(scene->getChildren().front());
  }
  engine::ScrollView* list() const { return achievementState.scrollView; }

  // Scrolls the list so that row id sits mid-screen, then returns the design
  // point at the centre of its row button.
  engine::Vec2 rowButtonCentre(int id) {
    const float top = 4478.f - 86.f * static_cast<float>(id);
    list()->setContentOffset(engine::Vec2(0, 284.f - top), false);
    return list()->getContainer()->convertToWorldSpace(engine::Vec2(320 - 20 - 44, top - 21));
  }
  void tapRow(int id) {
    const engine::Vec2 at = rowButtonCentre(id);
    driver().tap(at.x, at.y);
    driver().stepFrames(1);
  }

  static std::string L(char const* key) { return LocalizedString(key, ""); }
};

}  // namespace achievement_testing
