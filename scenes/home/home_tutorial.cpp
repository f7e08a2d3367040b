// The first-start tutorial: bubble, proceed button, arrow, its steps and the
// hooks other handlers call.
#include <algorithm>
#include <string>

#include "engine/actions.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "platform/audio_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "text/localized_string.h"

namespace {

constexpr char kArrowDown[] = "tutorial/arrow_down.png";
constexpr char kArrowRight[] = "tutorial/arrow_right.png";
// The down arrow turned over: it points up at a dialog button from below the
// dialog, where it hides none of the dialog's texts.
constexpr char kArrowUp[] = "tutorial/arrow_down.png (up)";
constexpr int kFirstTextStep = 2;
constexpr int kLastTextStep = 25;
constexpr int kOfGiftStep = 26;
constexpr int kMoneyGiftStep = 27;
constexpr unsigned long long kTapsToProceed = 15;
constexpr unsigned long long kMoneyGift = 2000;

std::string L(const std::string& key) { return LocalizedString(key.c_str(), ""); }

// ---- Steps ----

enum class Show { kKeep, kShow, kHide };
enum class Gift { kNone, kOf, kMoney };

struct TutorialStep {
  int step;
  Show button;        // the proceed button and its caption
  const char* arrow;  // picture the arrow takes and shows with; nullptr: untouched
  float arrowX, arrowY;
  Gift gift;
};

// Steps that only change the bubble text are not listed.
constexpr TutorialStep kSteps[] = {
    {5, Show::kHide, nullptr, 0, 0, Gift::kNone},  // the player taps the field
    {6, Show::kShow, nullptr, 0, 0, Gift::kNone},
    // At the action tab's top edge, below the movie button.
    {8, Show::kHide, kArrowDown, 7, 62, Gift::kNone},
    {9, Show::kShow, nullptr, 0, 0, Gift::kNone},
    {16, Show::kHide, kArrowDown, 7, 290, Gift::kNone},  // at the actions menu's close area
    {17, Show::kShow, nullptr, 0, 0, Gift::kNone},
    {kOfGiftStep, Show::kKeep, kArrowDown, 87, 290, Gift::kOf},  // at the play menu's close area
    {kMoneyGiftStep, Show::kKeep, nullptr, 0, 0, Gift::kMoney},
};

// ---- Hooks ----

enum class Effect {
  kProceedAfterTaps,  // proceed once the tap count has reached kTapsToProceed
  kMoveArrow,         // picture (when given) and position
  kArrowAfterBuy,     // hidden, then back after 1 s with picture and position
  kHideArrowProceed,
  kProceed,
};

struct HookRow {
  TutorialHook hook;
  int step;
  Effect effect;
  const char* picture;
  float x, y;
};

constexpr HookRow kHooks[] = {
    {TutorialHook::kClickField, 6, Effect::kProceedAfterTaps, nullptr, 0, 0},
    {TutorialHook::kOpenMenuAction, 9, Effect::kMoveArrow, nullptr, 110, 212},
    // Under the buy button (x 212 ... 300).
    {TutorialHook::kOpenDetailAction, 9, Effect::kMoveArrow, kArrowUp, 221, 34},
    // Under the close button (x 20 ... 108).
    {TutorialHook::kClickButtonAction, 9, Effect::kArrowAfterBuy, kArrowUp, 29, 34},
    {TutorialHook::kCloseActionDetail, 9, Effect::kHideArrowProceed, nullptr, 0, 0},
    // Menu closed before its step was done: the arrow goes back to the tab.
    {TutorialHook::kActionMenuClose, 9, Effect::kMoveArrow, kArrowDown, 7, 62},
    {TutorialHook::kActionMenuClose, 17, Effect::kMoveArrow, nullptr, 84, 110},
    // At the first spot, clear of the panel's "PLAY" caption (x 121).
    {TutorialHook::kOpenMenuPlay, 17, Effect::kMoveArrow, nullptr, 150, 212},
    // Under the play button (x 152 ... 280).
    {TutorialHook::kOpenDetailPlay, 17, Effect::kMoveArrow, kArrowUp, 181, 34},
    // Under the close button (x 40 ... 128).
    {TutorialHook::kClickButtonPlay, 17, Effect::kArrowAfterBuy, kArrowUp, 49, 34},
    {TutorialHook::kClosePlayDetail, 17, Effect::kHideArrowProceed, nullptr, 0, 0},
    {TutorialHook::kPlayMenuClose, 17, Effect::kMoveArrow, kArrowDown, 84, 110},
    // Its tip just left of the "+n%" caption, level with it and the middle of
    // the Of button behind it.
    {TutorialHook::kPlayMenuClose, kMoneyGiftStep, Effect::kMoveArrow, kArrowRight, 92, 168},
    // Under the Of dialog's use button (x 172 ... 260).
    {TutorialHook::kClickButtonOf, kMoneyGiftStep, Effect::kMoveArrow, kArrowUp, 181, 208},
    {TutorialHook::kClickButtonUse, kMoneyGiftStep, Effect::kProceed, nullptr, 0, 0},
    // The Of dialog closed unused: back at the Of button.
    {TutorialHook::kCloseItemDialog, kMoneyGiftStep, Effect::kMoveArrow, kArrowRight, 92, 168},
};

void placeArrow(const char* picture, float x, float y) {
  engine::Sprite* arrow = homeState.tutorialArrow.get();
  if (!arrow) return;
  if (picture) {
    const bool up = picture == kArrowUp;
    arrow->setTexture(up ? kArrowDown : picture);
    arrow->setFlippedY(up);
  }
  arrow->setPosition(x, y);
}

void showProceed(bool visible) {
  if (homeState.tutorialButton) homeState.tutorialButton->setVisible(visible);
  if (homeState.tutorialButtonLabel) homeState.tutorialButtonLabel->setVisible(visible);
}

// The node may be the pressed proceed button; removeNode keeps it to the end
// of the frame.
template <typename T>
void forgetNode(engine::NodeRef<T>& node) {
  if (!node) return;
  removeNode(node.get());
  node = nullptr;
}

}  // namespace

void HomeScene::createTutorial() {
  const engine::Size win = engine::Director::getInstance().getVisibleSize();
  const float w = win.width, h = win.height;

  engine::Sprite* arrow = engine::Sprite::create(kArrowDown);
  if (!arrow) arrow = engine::Sprite::create();
  arrow->setAnchorPoint(engine::Vec2(0, 0));
  arrow->setPosition(7, 62);
  arrow->setGlobalZOrder(999);
  arrow->setVisible(false);
  addChild(arrow);
  homeState.tutorialArrow = arrow;

  engine::Sprite* bubble = engine::Sprite::create("tutorial/tutorial_bubble_large.png");
  if (!bubble) bubble = engine::Sprite::create();
  bubble->setAnchorPoint(engine::Vec2(0.5f, 1));
  bubble->setPosition(w / 2, h - 64);
  addChild(bubble);
  homeState.tutorialBubble = bubble;

  engine::Label* text = createLabelOntline(L("tutorial_1"), 12, 0, 1, 10, 84, 2,
                                           engine::Color4B::BLACK, engine::Color4B::BLACK, 0);
  text->setWidth(210);
  bubble->addChild(text);
  homeState.tutorialLabel = text;

  homeState.tutorialButton = createButton("common/button_green.png", "common/button_green.png", 1,
                                          0, 312, static_cast<int>(h - 180), 20);
  if (homeState.tutorialButton) addChild(homeState.tutorialButton.get());

  homeState.tutorialButtonLabel =
      createLabelOntline(L("BUTTON_PROCEED"), 13, 0, 0, 256, h - 169, 0, engine::Color4B::WHITE,
                         ValueManager::getOutlineColor(1), 2);
  addChild(homeState.tutorialButtonLabel.get());
}

void HomeScene::proceedTutorial(engine::Ref* sender) {
  (void)sender;
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  const int step = homeState.tutorialId;
  if (step < kFirstTextStep || step > kMoneyGiftStep) return;

  if (step <= kLastTextStep && homeState.tutorialLabel) {
    homeState.tutorialLabel->setString(L("tutorial_" + std::to_string(step)));
  }
  for (const TutorialStep& row : kSteps) {
    if (row.step != step) continue;
    if (row.button != Show::kKeep) showProceed(row.button == Show::kShow);
    if (row.arrow && homeState.tutorialArrow) {
      placeArrow(row.arrow, row.arrowX, row.arrowY);
      homeState.tutorialArrow->setVisible(true);
    }
    if (row.gift == Gift::kOf) {
      forgetNode(homeState.tutorialButton);
      forgetNode(homeState.tutorialButtonLabel);
      homeState.tutorialLabel = nullptr;  // a child of the bubble
      forgetNode(homeState.tutorialBubble);
      ValueManager::setValueULongLong(
          "of_count_key", std::min(ValueManager::getOfCount() + 1, ValueManager::kMaxItemCount));
      engine::messageBox(L("tutorial_end_dialog_1"), "");
      // After the frame, once the forgotten nodes have let go of their pictures.
      purgeCachedDataAfterFrame(this);
    } else if (row.gift == Gift::kMoney) {
      forgetNode(homeState.tutorialArrow);
      plusCurrentMoney(kMoneyGift);
      // Saved at once: the gift must not hang on the next 1 s save.
      saveMoneyCount(0);
      engine::messageBox(L("tutorial_end_dialog_2"), "");
    }
  }
  homeState.tutorialId = step + 1;  // 28 after the last step: finished
}

void HomeScene::runTutorialHook(TutorialHook hook) {
  for (const HookRow& row : kHooks) {
    if (row.hook != hook || row.step != homeState.tutorialId) continue;
    switch (row.effect) {
      case Effect::kProceedAfterTaps:
        if (ValueManager::getValueULongLong("tap_count_key") >= kTapsToProceed) proceedTutorial();
        break;
      case Effect::kMoveArrow:
        placeArrow(row.picture, row.x, row.y);
        break;
      case Effect::kArrowAfterBuy: {
        if (!homeState.tutorialArrow) break;
        homeState.tutorialArrow->setVisible(false);
        const HookRow* later = &row;
        // A dialog closed within the second has moved the tutorial on; the
        // arrow then stays where that step put it.
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(1.0f), engine::CallFunc::create([later] {
               if (homeState.tutorialId != later->step || !homeState.tutorialArrow) return;
               placeArrow(later->picture, later->x, later->y);
               homeState.tutorialArrow->setVisible(true);
             })}));
        break;
      }
      case Effect::kHideArrowProceed:
        if (homeState.tutorialArrow) homeState.tutorialArrow->setVisible(false);
        proceedTutorial();
        break;
      case Effect::kProceed:
        proceedTutorial();
        break;
    }
    return;
  }
}
