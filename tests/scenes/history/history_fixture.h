// The history screen over a fresh save in the headless engine.
#pragma once

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "scenes/history/history_scene.h"
#include "tests/support/game_fixture.h"
#include "tests/support/saved_progress.h"
#include "text/localized_string.h"

namespace history_testing {

using VM = ValueManager;

// The lookup and scrolling helpers work on the screen stored in history_, so a test has to call
// openHistory or openedHistory before using them.
class HistoryFixture : public testing_support::GameFixture {
 protected:
  static constexpr float kContentHeight = 1732;
  // The list offset that shows the top: 568 is the visible height, giving -1164. Offset 0 shows
  // the bottom.
  static constexpr float kTopOffset = -(kContentHeight - 568);

  void SetUp() override {
    GameFixture::SetUp();
    testing_support::returningPlayer();
  }

  HistoryScene* openHistory() {
    engine::Scene* scene = HistoryScene::createScene();
    runScene(scene);
    // The history layer has to be the scene's first child; otherwise the cast gives nullptr and
    // list() must not be called.
    history_ = dynamic_cast<HistoryScene*>(scene->getChildren().front());
    return history_;
  }
  HistoryScene* history() const { return history_; }
  // The history screen the game itself opened (the running one).
  HistoryScene* openedHistory() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    // Replaces the remembered screen, or resets it to nullptr when no scene is running or another
    // kind of screen is showing.
    history_ = scene ? dynamic_cast<HistoryScene*>(scene->getChildren().front()) : nullptr;
    return history_;
  }

  engine::ScrollView* list() {
    for (engine::Node* child : history_->getChildren()) {
      if (auto* view = dynamic_cast<engine::ScrollView*>(child)) return view;
    }
    return nullptr;
  }
  // The chapter button's menu (list position (10, 1486 - 86 id)).
  engine::Menu* chapterButton(int id) {
    // Chapter 1 is at height 1400 and each further chapter 86 lower. The match is exact, so a
    // moved button yields nullptr.
    const engine::Vec2 at(10, 1486.f - 86.f * static_cast<float>(id));
    for (engine::Node* node : list()->getContainer()->getChildren()) {
      auto* menu = dynamic_cast<engine::Menu*>(node);
      if (menu && menu->getPosition() == at) return menu;
    }
    return nullptr;
  }
  // Needs a menu that exists and has a child, so check the result of chapterButton first.
  static engine::MenuItemSprite* itemOf(engine::Menu* menu) {
    return dynamic_cast<engine::MenuItemSprite*>(menu->getChildren().front());
  }
  // Scrolls chapter id to mid-screen and taps its centre.
  void tapChapter(int id) {
    const float top = 1486.f - 86.f * static_cast<float>(id);
    // For chapter 1 the centre is at 1360, so the offset becomes -1076 and the centre lands at
    // 284, half the visible height. The jump is not animated, so the conversion below already sees
    // the new position.
    list()->setContentOffset(engine::Vec2(0, 284.f - (top - 40)), false);
    const engine::Vec2 at =
        list()->getContainer()->convertToWorldSpace(engine::Vec2(160, top - 40));
    driver().tap(at.x, at.y);
    driver().stepFrames(1);
  }
  // The sound button's centre while the list shows its top.
  void tapSound() {
    // At the top offset this is 1569 - 1164 = 405 on the screen. With the list scrolled elsewhere
    // the tap would miss the button.
    driver().tap(70, 1569 + kTopOffset);
    driver().stepFrames(1);
  }
  void tapBack() {
    driver().tap(320 - 43, 30);
    driver().stepFrames(1);
  }

  std::vector<std::string> effects() {
    std::vector<std::string> played = effectsPlayed();
    for (auto& effect : played) effect = effect.substr(effect.find("se/"));
    return played;
  }
  // Names of the audio calls other than effects, in the order they were made.
  std::vector<std::string> musicCalls() {
    std::vector<std::string> ops;
    for (const auto& call : audioCalls()) {
      if (call.op != "playEffect") ops.push_back(call.op);
    }
    return ops;
  }
  unsigned long long stored(char const* key) { return VM::getValueULongLong(key); }
  static std::string L(const std::string& key) { return LocalizedString(key.c_str(), ""); }
  // Builds the expected text for an amount the way the player reads it, with the localized text
  // before and after the formatted number.
  static std::string yen(unsigned long long money) {
    return L("YEN_FRONT") + VM::formatNumber(money) + L("YEN_REAR");
  }

 private:
  HistoryScene* history_ = nullptr;
};

}  // namespace history_testing
