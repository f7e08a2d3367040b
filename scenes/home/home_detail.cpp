// The detail dialog slot: dim layer, closing, the close dispatcher and opening
// by kind.
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "platform/audio_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"

void removeNode(engine::Node* node) {
  node->setVisible(false);
  node->retain();
  node->autorelease();
  node->removeFromParent();
}

void purgeCachedDataAfterFrame(engine::Node* home) {
  // Presses are handled before the frame runs, and an action takes its first
  // step in the frame after it is started: the outer step runs this frame, the
  // purge the next one, after this frame's autorelease pool freed the nodes.
  home->runAction(engine::CallFunc::create([home] {
    home->runAction(
        engine::CallFunc::create([] { engine::Director::getInstance().purgeCachedData(); }));
  }));
}

namespace {

// Height of the header, which stays undimmed.
constexpr float kHeaderHeight = 62.f;

// Closes a second-level dialog and shows the detail dialog under it again.
void closeSecondLevel(engine::NodeRef<engine::Sprite>& dialog) {
  AudioManager::playSE(homeState.isPlayMusic, "se/cancel.mp3");
  removeNode(dialog.get());
  dialog = nullptr;
  if (homeState.spriteDetail) {
    homeState.spriteDetail->setVisible(true);
    if (homeState.detailImage) homeState.detailImage->setVisible(true);
  }
}

}  // namespace

void HomeScene::visibleDetailBackground() {
  // A second dim layer over the first would only darken the screen further.
  if (homeState.detailBackGround) removeNode(homeState.detailBackGround.get());
  const engine::Size win = engine::Director::getInstance().getVisibleSize();
  engine::Sprite* dim = engine::Sprite::create();
  dim->setTextureRect(engine::Rect(0, 0, win.width, win.height - kHeaderHeight));
  dim->setColor(engine::Color3B::BLACK);
  dim->setOpacity(128);
  dim->setAnchorPoint(engine::Vec2(0, 0));
  dim->setPosition(0, 0);
  addChild(dim);
  homeState.detailBackGround = dim;
}

void HomeScene::invisibleDetailBackground() {
  if (homeState.spriteDetail) {
    removeNode(homeState.spriteDetail.get());
    homeState.spriteDetail = nullptr;
    forgetActionDialog();
  }
  if (homeState.detailBackGround) {
    removeNode(homeState.detailBackGround.get());
    homeState.detailBackGround = nullptr;
  }
  if (homeState.detailImage) {
    removeNode(homeState.detailImage.get());
    homeState.detailImage = nullptr;
  }
  // The play dialog's nodes went with its body; timed follow-ups of a date
  // must not reach them.
  homeState.buttonPlay = nullptr;
  homeState.viewPlayButtonStamina1 = homeState.viewPlayButtonStamina2 = nullptr;
  homeState.viewPlayButtonStamina3 = nullptr;
  purgeCachedDataAfterFrame(this);
}

void HomeScene::onClickButtonClose(engine::Ref* sender) {
  (void)sender;
  if (homeState.spriteDetailRankup) {
    closeSecondLevel(homeState.spriteDetailRankup);
    return;
  }
  if (homeState.spriteDetailReview) {
    closeSecondLevel(homeState.spriteDetailReview);
    return;
  }
  if (!homeState.spriteDetail) return;
  if (homeState.viewPlay && !homeState.viewAction) {
    if (homeState.closeTabPlay) homeState.closeTabPlay->setEnabled(true);
    homeState.detailPlayLabel = nullptr;
  }
  AudioManager::playSE(homeState.isPlayMusic, "se/cancel.mp3");
  invisibleDetailBackground();
  homeState.CAN_CLEANING = true;
  // A dialog opened from a menu hands control back to that menu (its close
  // area and tutorial step are the menu's); only one opened from the home
  // screen itself switches the home-screen buttons on again.
  if (homeState.viewAction) {
    if (homeState.closeTabAction) homeState.closeTabAction->setEnabled(true);
    runTutorialHook(TutorialHook::kCloseActionDetail);
  } else if (homeState.viewPlay) {
    runTutorialHook(TutorialHook::kClosePlayDetail);
  } else {
    enableButton();
    runTutorialHook(TutorialHook::kCloseItemDialog);
  }
}

void HomeScene::createDetail(int kind) {
  // Kind 3 is the rank-up confirmation, which brings no dim layer of its own;
  // kinds 1, 2 and 4 add their item dialogs over the dim layer.
  if (kind == 3) {
    openDetailRankup();
    return;
  }
  visibleDetailBackground();
  if (kind == 1) openDetailOf();
  if (kind == 2) openDetailShare();
  if (kind == 4) openDetailMovie();
}
