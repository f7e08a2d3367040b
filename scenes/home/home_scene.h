// The home screen: money header, tap field with the heroine, side item
// buttons, tabs and the detail dialog slot. Screen-wide state is in
// home_state.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/node.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/types.h"

namespace engine {
class Label;
class Menu;
class MenuItemSprite;
class Node;
class ScrollView;
class Touch;
class Event;
}  // namespace engine

// A system-font label; the outline is set only when outlineWidth is not 0.
// Alignment code: 0 centre, 1 right, 2 left, other: the engine's default.
engine::Label* createLabelOntline(const std::string& text, float size, float anchorX, float anchorY,
                                  float x, float y, int align, engine::Color4B textColor,
                                  engine::Color4B outlineColor, int outlineWidth);

// The caption of a dialog button: white text with an opaque outline of width
// 2, centred on (x, y), 84 wide.
engine::Label* createButtonCaption(const std::string& text, float size, float x, float y,
                                   engine::Color4B outline);

// Adds child to parent unless a factory returned none for it.
void addIfBuilt(engine::Node* parent, engine::Node* child);

// The scrolling list of a menu panel: a window (panel width, windowHeight) at
// (0, 10) in the panel, showing the top of its content first.
engine::ScrollView* addMenuList(engine::Node* panel, float windowHeight, float contentHeight);

// A row of the actions or play menu list: both images are the picture, the
// pressed one tinted; its menu sits at (x, y), last in touch order.
struct ListRow {
  engine::Menu* menu;
  engine::MenuItemSprite* item;
};
ListRow createListRow(const std::string& picture, std::function<void(engine::Ref*)> onPress,
                      int anchorX, int anchorY, int x, int y);

// The short feedback text that rises 20 units from (x, y) in parent while it
// fades out over 0.3 s, then removes itself: white on dark red for a refusal,
// white on dark blue for a success.
void showRisingMessage(engine::Node* parent, const std::string& text, float x, float y,
                       bool success);

// Adds label to parent at (x, y); it rises 20 units while it fades out over
// seconds, then removes itself.
void riseAndFade(engine::Node* parent, engine::Label* label, float x, float y, float seconds);

// Hides node and takes it out of the tree; it lives until the end of the frame,
// because the button whose press removes it may be one of its children.
void removeNode(engine::Node* node);

// Purges the engine's unused cached textures once the current frame has let
// go of what removeNode took out, so their pictures really leave memory.
void purgeCachedDataAfterFrame(engine::Node* home);

// Places in other handlers where the tutorial moves its arrow or goes on.
// Each acts only at its own step; see the hook table in home_tutorial.cpp.
enum class TutorialHook {
  kClickField,         // after the tap is counted
  kOpenMenuAction,     // the actions menu opened
  kOpenDetailAction,   // an action detail dialog opened
  kClickButtonAction,  // an action was bought
  kCloseActionDetail,  // a detail dialog closed while the actions menu is open
  kActionMenuClose,    // the actions menu closed
  kOpenMenuPlay,       // the play menu opened
  kOpenDetailPlay,     // a play detail dialog opened
  kClickButtonPlay,    // a date started with the escaped outcome
  kClosePlayDetail,    // a detail dialog closed while only the play menu is open
  kPlayMenuClose,      // the play menu closed
  kClickButtonOf,      // the Of dialog opened
  kClickButtonUse,     // an Of was used
  kCloseItemDialog,    // a dialog opened from the home screen itself closed
};

class HomeScene : public engine::Layer {
 public:
  static engine::Scene* createScene();
  bool init() override;
  ~HomeScene() override;
  // The home screen alive, running or covered by a pushed screen; nullptr when none.
  static HomeScene* liveScreen();
  // At launch, over the first screen: a first purchase's chapter whose first
  // showing the last run did not finish (a kill) is shown now.
  void resumeFirstShowing();

  virtual unsigned long long getTotalMoney() const { return totalMoney_; }
  virtual void setTotalMoney(unsigned long long money) { totalMoney_ = money; }
  virtual unsigned long long getCurrentMoney() const { return currentMoney_; }
  virtual void setCurrentMoney(unsigned long long money) { currentMoney_ = money; }
  virtual engine::Label* getCurrentMoneyLabel() const { return currentMoneyLabel_.get(); }
  virtual void setCurrentMoneyLabel(engine::Label* label);
  virtual engine::Label* getGetMoneyRateLabel() const { return moneyRateLabel_.get(); }
  virtual void setGetMoneyRateLabel(engine::Label* label);

  // Build steps, in the order init() runs them.
  void setValue();
  void setKeyboardListener();
  void createBackground();
  void createField();
  void createHeader();
  void createView();
  void createTab();

  // Frame loop and money.
  void update(float dt) override;
  // The update keeps timers armed and looks at flags; it animates nothing.
  bool updateCanWait() const override { return true; }
  void updatePlusCurrentMoney(float dt);
  void plusCurrentMoney(unsigned long long amount);
  void minusCurrentMoney(unsigned long long amount);
  void saveMoneyCount(float dt);
  // Pays the time up to now and saves it, where earning may stop: leaving,
  // quitting, the background.
  void payAndSaveMoney();
  void saveBackgroundTime(float dt);
  void onApplicationWillEnterForeground();
  // Tells for a few seconds what the time away paid; nothing when paid is 0.
  void showAwayMoney(unsigned long long paid);
  void keepAwayMoneyOffDialogs();
  static std::string awayMoneyText(unsigned long long paid);

  // Keys and leaving the screen.
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  void onClickTabHistory(engine::Ref* sender);
  void onClickTabAchievement(engine::Ref* sender);
  void disableButton();
  void enableButton();

  // Widget factories; none adds what it builds.
  engine::Label* createLabel(const std::string& text, float size, float anchorX, float anchorY,
                             float x, float y, int align);
  engine::Label* createLabelDetail(const std::string& text, float size, float anchorX,
                                   float anchorY, float x, float y, int align);
  engine::Menu* createButton(char const* normal, char const* selected, int anchorX, int anchorY,
                             int x, int y, int kind);
  engine::Menu* createTab(char const* normal, char const* selected, int anchorX, int anchorY, int x,
                          int y, int kind);
  engine::Menu* createMenuClose(int anchorX, int anchorY, int x, int y, int kind);

  // Detail dialog frame.
  void visibleDetailBackground();
  void invisibleDetailBackground();
  void createDetail(int kind);
  void onClickButtonClose(engine::Ref* sender);

  // Tap field and heroine.
  void onClickField(engine::Ref* sender);
  void onClickHeroine(engine::Ref* sender);
  void moveFieldHeroin(float dt);
  void walkFieldHeroin(float dt);

  // Actions menu, the action detail dialog and buying.
  void onClickTabAction(engine::Ref* sender);
  void openMenuAction();
  engine::Menu* createActionList(int anchorX, int anchorY, int x, int y, int id);
  engine::Label* creatActionCountLabel(int id, char const* text, int width);
  engine::Label* creatActionGetMoneyLabel(int id, char const* text, int width);
  void onClickListAction1(engine::Ref* sender);
  void onClickListAction2(engine::Ref* sender);
  void onClickListAction3(engine::Ref* sender);
  void onClickListAction4(engine::Ref* sender);
  void onClickListAction5(engine::Ref* sender);
  void onClickListAction6(engine::Ref* sender);
  void onClickListAction7(engine::Ref* sender);
  void onClickListAction8(engine::Ref* sender);
  void onClickListAction9(engine::Ref* sender);
  void onClickListAction10(engine::Ref* sender);
  void onClickListAction11(engine::Ref* sender);
  void onClickListAction12(engine::Ref* sender);
  void onClickListAction13(engine::Ref* sender);
  void onClickListAction14(engine::Ref* sender);
  void openDetailAction(int id);
  void onClickButtonAction(engine::Ref* sender);
  void setStringActionLabel();
  void onClickActionMenuClose(engine::Ref* sender);

  // Action rank-up.
  void onClickButtonRankup(engine::Ref* sender);
  void openDetailRankup();
  void onClickButtonRankupDo(engine::Ref* sender);

  // Play spots, stamina and the start of a date.
  void onClickTabPlay(engine::Ref* sender);
  void openMenuPlay();
  engine::Menu* createPlayList(int anchorX, int anchorY, int x, int y, int id);
  void onClickListPlay1(engine::Ref* sender);
  void onClickListPlay2(engine::Ref* sender);
  void onClickListPlay3(engine::Ref* sender);
  void onClickListPlay4(engine::Ref* sender);
  void onClickListPlay5(engine::Ref* sender);
  void onClickListPlay6(engine::Ref* sender);
  void onClickListPlay7(engine::Ref* sender);
  void onClickListPlay8(engine::Ref* sender);
  void onClickListPlay9(engine::Ref* sender);
  void onClickListPlay10(engine::Ref* sender);
  void onClickListPlay11(engine::Ref* sender);
  void onClickListPlay12(engine::Ref* sender);
  void onClickListPlay13(engine::Ref* sender);
  void onClickListPlay14(engine::Ref* sender);
  void onClickListPlay15(engine::Ref* sender);
  void openDetailPlay(int id);
  void onClickButtonPlay(engine::Ref* sender);
  void toPlayScene();
  void onClickButtonTwitterPlay(engine::Ref* sender);
  void onClickPlayMenuClose(engine::Ref* sender);
  void recoveryStamina(float dt);

  // Tutorial.
  void createTutorial();
  // Runs step tutorialId and advances; also the proceed button's handler.
  void proceedTutorial(engine::Ref* sender = nullptr);
  void runTutorialHook(TutorialHook hook);

  // Item dialogs: Of, Tg, movie, review, action share.
  void onClickButtonOf(engine::Ref* sender);
  void openDetailOf();
  void onClickButtonUse(engine::Ref* sender);
  void onClickButtonShare(engine::Ref* sender);
  void openDetailShare();
  void onClickButtonUseTg(engine::Ref* sender);
  void onClickButtonMovie(engine::Ref* sender);
  void openDetailMovie();
  void onClickButtonMoviePlay(engine::Ref* sender);
  // Polls the rewarded-video keys the platform layer writes; every frame.
  void loadedPlayMovieAd();
  void openDetailReview();
  void onClickButtonReview(engine::Ref* sender);
  // The caption beside the share button: boost countdown, share lock or "TG".
  void refreshShareBoostLabel();
  // text with every "{language}" and "{id}" filled in.
  static std::string replaceShareUrl(const std::string& text, int id);
  // The tweet of action id, at most 255 bytes before its placeholders are filled.
  std::string actionShareText(int id) const;
  void onClickButtonTwitterAction(engine::Ref* sender);

 private:
  bool onFieldTouchBegan(engine::Touch* touch, engine::Event* event);
  void refreshCurrentMoneyLabel();
  void onClickListPlay(int id, engine::Ref* sender);
  void pushPlayScene();
  void leaveHome(engine::Scene* (*createTarget)(), const char* targetName);
  void onClickListAction(int id);
  void afterFirstPurchase(int id);
  void removeActionMenu();
  // Pays what the income earned since its last payment, at the income it had.
  void payIncome();
  // In the first frame after another screen showed (a pushed one popped, or
  // the way here from another tab): pays that time (at most an hour) and
  // saves, before the timers run again.
  void payCoveredTime();
  // Leaving: the time up to now is paid and saved here, and the next screen
  // takes the meter over from this moment.
  void stopEarning();
  void refreshMoneyRate();
  void setRankupLabels();
  void checkMovieAdKeys(engine::Menu* button);

  // What the last look at the video keys saw, when it changed nothing: the
  // same store and button would change nothing again.
  struct MovieAdSeen {
    bool idle = false;
    std::uint64_t storeChanges = 0;
    const engine::Menu* button = nullptr;
    bool visible = false;
  } movieAdSeen_;

  unsigned long long totalMoney_ = 0;
  unsigned long long currentMoney_ = 0;
  bool isMoneyLabelHeld_ = false;  // a lost date's money stays shown until the date has played
  engine::RefPtr<engine::Label> currentMoneyLabel_;
  engine::RefPtr<engine::Label> moneyRateLabel_;
  engine::NodeRef<engine::Label> awayMoneyLabel_;  // the welcome back, while it shows
};
