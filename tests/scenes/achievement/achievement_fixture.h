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
#include "tests/support/saved_progress.h"
#include "text/localized_string.h"

namespace achievement_testing {

using VM = ValueManager;

class AchievementFixture : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    testing_support::returningPlayer();
  }

  void ownEveryAction() {
    for (int id = 1; id <= VM::kActionCount; ++id) VM::setActionCount(id, 1);
  }
  void setFlag(const std::string& key, bool on = true) { store().setBoolForKey(key.c_str(), on); }
  void visitSpots(int last) {
    for (int spot = 1; spot <= last; ++spot) setFlag(VM::keyWithId("is_went_play_spot_key_", spot));
  }
  void clearEverything() { testing_support::clearEveryAchievement(); }

  AchievementScene* openAchievements() {
    engine::Scene* scene = AchievementScene::createScene();
    runScene(scene);
    return dynamic_cast<AchievementScene*>(scene->getChildren().front());
  }
  engine::ScrollView* list() const { return achievementState.scrollView.get(); }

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
