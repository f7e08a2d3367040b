// A home screen over a fresh save, driven through the headless engine.
#pragma once

#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "tests/support/game_fixture.h"

namespace home_testing {

constexpr unsigned long long kMax = ~0ULL;

class HomeFixture : public testing_support::GameFixture {
 protected:
  void SetUp() override;

  // A player who has seen the home screen before, with music on.
  void returningPlayer(unsigned long long stamina = 3);
  // Owned copies, in the store and in the mirror, as the launch leaves them.
  void ownAction(int id, unsigned long long count);
  void setStored(const char* key, unsigned long long value);
  unsigned long long stored(const char* key);

  HomeScene* openHome();
  HomeScene* home() const { return home_; }

  std::string moneyLabel();
  static std::string L(const char* key);
  static std::string yen(unsigned long long money);
  int countEffects(const std::string& effect);
  // Paths of the pictures of every visible sprite on screen.
  std::vector<std::string> visiblePictures();
  bool showsPicture(const std::string& suffix);
  bool hasLabel(const std::string& text, float x, float y);
  // The tabs and side buttons that menus and dialogs switch off are all on.
  static bool homeButtonsEnabled();

  // What a dialog opener does: the dim layer, a body and its picture in the
  // slot, the home buttons off and the field's cleaning off.
  void openDialog();
  // A second-level dialog over the open one (rank-up or review).
  void openSecondLevel(engine::NodeRef<engine::Sprite>& slot);

  // Centre of the heroine on the canvas.
  engine::Vec2 heroineCentre();
  engine::Vec2 heroineCorner();
  std::string heroinePicture();

 private:
  HomeScene* home_ = nullptr;
};

}  // namespace home_testing
