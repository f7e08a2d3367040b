// The achievement screen. Its rule tests forward to the game's achievement
// rules, which the economy and the history screen count progress with.
#pragma once

#include <string>

#include "engine/scene.h"
#include "engine/scroll_view.h"

namespace engine {
// Declares the layer that lists the achievements and lets the player claim their rewards. The
// static tests answer whether an id is cleared, unlocked or already claimed, and the factories
// build the widgets for a row from such an id. A tap on a claim button arrives at the handler with
// that row's number, which passes the id on to getLevel. Nodes that claiming needs later are not
// members here but sit in the shared achievementState. The engine types are only named, as
// pointers to them are all the declarations need.
class Label;
class Menu;
class Sprite;
}  // namespace engine

// The rule tests are static, so other code can ask them without a screen being open; the remaining
// instance methods work on a live layer.
class AchievementScene : public engine::Layer, public engine::ScrollViewDelegate {
 public:
  static engine::Scene* createScene();
  bool init() override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;

  // Rules: ids outside 1..50 are neither cleared nor unlocked.
  static bool isClearedArchive(int id);
  // A separate question from cleared: the shared state counts only rows for which both hold.
  static bool isUnlockedArchive(int id);
  // Reads the saved flag that getLevel sets after paying. It says nothing about whether the
  // achievement is cleared, and it does no range check on the id.
  static bool isGotRewardArchive(int id);
  // Claims the reward of a cleared achievement; a second claim only plays the
  // failure sound.
  void getLevel(int id);

  void setKeyboardListener();
  void onClickCloseButton(engine::Ref* sender);

  // Widget factories; none adds what it builds.
  engine::Menu* createButton(char const* normal, char const* selected, int anchorX, int anchorY,
                             int x, int y, int kind);
  // Label and sprite anchors are floats, so 0.5 can centre a widget; the button factories take int
  // anchors, which can name only edges and corners.
  engine::Label* createLabel(const std::string& text, float size, float anchorX, float anchorY,
                             float x, float y);
  engine::Sprite* createSprite(char const* file, float anchorX, float anchorY, float x, float y);
  // The id counts from 1, while the per-row arrays in achievementState are indexed from 0.
  engine::Sprite* createAchievementList(float anchorX, float anchorY, float x, float y, int id);
  engine::Label* createAchievementLabel(float size, float anchorX, float anchorY, float x, float y,
                                        int id);
  // Takes the achievement id where createButton takes a kind.
  engine::Menu* createAchievementButton(int anchorX, int anchorY, int x, int y, int id);

  // One handler per id, 1 to 50, all with the same signature so that each can serve as a menu
  // callback. The callback carries no id, so the method chosen for a row decides which reward is
  // claimed.
  void onClickGetLevelButton1(engine::Ref* sender);
  void onClickGetLevelButton2(engine::Ref* sender);
  void onClickGetLevelButton3(engine::Ref* sender);
  void onClickGetLevelButton4(engine::Ref* sender);
  void onClickGetLevelButton5(engine::Ref* sender);
  void onClickGetLevelButton6(engine::Ref* sender);
  void onClickGetLevelButton7(engine::Ref* sender);
  void onClickGetLevelButton8(engine::Ref* sender);
  void onClickGetLevelButton9(engine::Ref* sender);
  void onClickGetLevelButton10(engine::Ref* sender);
  void onClickGetLevelButton11(engine::Ref* sender);
  void onClickGetLevelButton12(engine::Ref* sender);
  void onClickGetLevelButton13(engine::Ref* sender);
  void onClickGetLevelButton14(engine::Ref* sender);
  void onClickGetLevelButton15(engine::Ref* sender);
  void onClickGetLevelButton16(engine::Ref* sender);
  void onClickGetLevelButton17(engine::Ref* sender);
  void onClickGetLevelButton18(engine::Ref* sender);
  void onClickGetLevelButton19(engine::Ref* sender);
  void onClickGetLevelButton20(engine::Ref* sender);
  void onClickGetLevelButton21(engine::Ref* sender);
  void onClickGetLevelButton22(engine::Ref* sender);
  void onClickGetLevelButton23(engine::Ref* sender);
  void onClickGetLevelButton24(engine::Ref* sender);
  void onClickGetLevelButton25(engine::Ref* sender);
  void onClickGetLevelButton26(engine::Ref* sender);
  void onClickGetLevelButton27(engine::Ref* sender);
  void onClickGetLevelButton28(engine::Ref* sender);
  void onClickGetLevelButton29(engine::Ref* sender);
  void onClickGetLevelButton30(engine::Ref* sender);
  void onClickGetLevelButton31(engine::Ref* sender);
  void onClickGetLevelButton32(engine::Ref* sender);
  void onClickGetLevelButton33(engine::Ref* sender);
  void onClickGetLevelButton34(engine::Ref* sender);
  void onClickGetLevelButton35(engine::Ref* sender);
  void onClickGetLevelButton36(engine::Ref* sender);
  void onClickGetLevelButton37(engine::Ref* sender);
  void onClickGetLevelButton38(engine::Ref* sender);
  void onClickGetLevelButton39(engine::Ref* sender);
  void onClickGetLevelButton40(engine::Ref* sender);
  void onClickGetLevelButton41(engine::Ref* sender);
  void onClickGetLevelButton42(engine::Ref* sender);
  void onClickGetLevelButton43(engine::Ref* sender);
  void onClickGetLevelButton44(engine::Ref* sender);
  void onClickGetLevelButton45(engine::Ref* sender);
  void onClickGetLevelButton46(engine::Ref* sender);
  void onClickGetLevelButton47(engine::Ref* sender);
  void onClickGetLevelButton48(engine::Ref* sender);
  void onClickGetLevelButton49(engine::Ref* sender);
  void onClickGetLevelButton50(engine::Ref* sender);
};
