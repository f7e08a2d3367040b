// The history screen: lifetime totals, the sound switch and the sixteen story
// chapters to replay. It ticks the income itself while it shows and holds the
// money between its saves.
#pragma once

#include <cstdint>
#include <string>

#include "engine/node.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"

namespace engine {
class Label;
class Menu;
}  // namespace engine

// The sound button's "on" picture, laid over the "off" one; hidden while the
// sound switch is off.
extern engine::NodeRef<engine::Menu> buttonCoverMusic;

class HistoryScene : public engine::Layer, public engine::ScrollViewDelegate {
 public:
  static engine::Scene* createScene();
  bool init() override;
  void update(float dt) override;
  // The update keeps timers armed; it animates nothing.
  bool updateCanWait() const override { return true; }
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  ~HistoryScene() override;
  // The history screen alive, showing or covered by a replay, and not yet
  // left; nullptr when none.
  static HistoryScene* liveScreen();

  virtual unsigned long long getTotalMoney() const { return totalMoney_; }
  virtual void setTotalMoney(unsigned long long money) { totalMoney_ = money; }
  virtual unsigned long long getCurrentMoney() const { return currentMoney_; }
  virtual void setCurrentMoney(unsigned long long money) { currentMoney_ = money; }
  virtual engine::Label* getCurrentMoneyLabel() const { return currentMoneyLabel_.get(); }
  virtual void setCurrentMoneyLabel(engine::Label* label);
  virtual engine::Label* getTotalMoneyLabel() const { return totalMoneyLabel_.get(); }
  virtual void setTotalMoneyLabel(engine::Label* label);

  // Build steps, in the order init() runs them.
  void setValue();
  void setKeyboardListener();
  void createBackground();
  void createView();

  // One money tick: pays what the income earned since the last one; the
  // interval follows the income.
  void plusCurrentMoney(float dt);
  // Writes the money this screen holds: once a second, on the way to the
  // background, before a replay and on leaving.
  void saveMoneyCount();
  // Back from the background: takes the money with the time-away credit.
  void onApplicationWillEnterForeground();

  // Widget factories; none adds what it builds.
  engine::Menu* createButton(char const* normal, char const* selected, int anchorX, int anchorY,
                             int x, int y, int kind);
  engine::Label* createLabel(const std::string& text, float size, float anchorX, float anchorY,
                             float x, float y);
  engine::Label* createLabelStory(const std::string& text, float size, float anchorX, float anchorY,
                                  float x, float y);
  engine::Menu* createStoryButton(int anchorX, int anchorY, int x, int y, int id);

  void openStory(int id);
  void onClickButtonSound(engine::Ref* sender);
  void onClickCloseButton(engine::Ref* sender);
  void onClickListStory0(engine::Ref* sender);
  void onClickListStory1(engine::Ref* sender);
  void onClickListStory2(engine::Ref* sender);
  void onClickListStory3(engine::Ref* sender);
  void onClickListStory4(engine::Ref* sender);
  void onClickListStory5(engine::Ref* sender);
  void onClickListStory6(engine::Ref* sender);
  void onClickListStory7(engine::Ref* sender);
  void onClickListStory8(engine::Ref* sender);
  void onClickListStory9(engine::Ref* sender);
  void onClickListStory10(engine::Ref* sender);
  void onClickListStory11(engine::Ref* sender);
  void onClickListStory12(engine::Ref* sender);
  void onClickListStory13(engine::Ref* sender);
  void onClickListStory14(engine::Ref* sender);
  void onClickListStory15(engine::Ref* sender);

 private:
  // In the first frame after another screen showed (a replay popped, or the
  // way here from home): pays that time (at most an hour) and saves, before
  // the timers run again.
  void payCoveredTime();
  // Pays up to now, saves and stops paying: the next screen takes the money
  // from the store and the meter from this moment.
  void stopEarning();

  bool storyPending_ = false;                   // a replay is asked for and not yet pushed
  engine::NodeRef<engine::Scene> openedStory_;  // the replay over this screen, until it is gone
  unsigned long long totalMoney_ = 0;
  unsigned long long currentMoney_ = 0;
  engine::RefPtr<engine::Label> currentMoneyLabel_;
  engine::RefPtr<engine::Label> totalMoneyLabel_;
};
