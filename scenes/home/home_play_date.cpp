// Starting a date, the once-a-second stamina tick and sharing a spot.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/actions.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "platform/audio_manager.h"
#include "platform/native_launcher.h"
#include "scenes/home/home_play.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/play/play_scene.h"
#include "text/localized_string.h"

namespace {

// Follow-ups of a date wait on the home screen's own timeline, which stands
// still while the date covers it.
constexpr float kFollowUpDelay = 1.0f;
constexpr float kPushDelay = 0.4f;
constexpr float kPushFade = 0.6f;

std::string L(const std::string& key) { return LocalizedString(key.c_str(), ""); }

std::string tapMoneyText() {
  return L("YEN_TAP_FRONT") + ValueManager::getStrOneTapMoney() + L("YEN_TAP_REAR");
}

void showPlayTabPicture(unsigned long long stamina) {
  const std::string& picture = playTabPicture(stamina);
  if (homeState.normalButtonTabPlay) homeState.normalButtonTabPlay->setTexture(picture);
  if (homeState.selectedButtonTabPlay) homeState.selectedButtonTabPlay->setTexture(picture);
}

// The face that leaves for stamina s: the faces empty from the left.
engine::Sprite* leavingFace(unsigned long long stamina) {
  if (stamina >= 3) return homeState.viewPlayButtonStamina1.get();
  if (stamina == 2) return homeState.viewPlayButtonStamina2.get();
  return homeState.viewPlayButtonStamina3.get();
}

engine::FiniteTimeAction* after(float seconds, std::function<void()> fn) {
  return engine::Sequence::create(
      {engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(fn))});
}

// The share text of a spot, filled and cut to fit 255 bytes.
std::string playShareText(int id) {
  const std::string text =
      L("SHARE_HASH_TAG") + " \n" + L(ValueManager::keyWithId("SHARE_TEXT_PLAY_", id));
  // Filled before it is fitted, so a cut never splits a placeholder; the cut
  // falls on a whole UTF-8 character and the text fits the 256-byte buffer.
  char* fitted = ValueManager::charJoin(HomeScene::replaceShareUrl(text, id).c_str(), "");
  std::string result(fitted);
  delete[] fitted;
  return result;
}

}  // namespace

void HomeScene::onClickButtonPlay(engine::Ref* sender) {
  (void)sender;
  const unsigned long long stamina = playStamina();
  if (stamina == 0) {
    AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
    return;
  }
  if (engine::Sprite* face = leavingFace(stamina)) {
    face->runAction(engine::Spawn::create(
        {engine::MoveBy::create(0.4f, engine::Vec2(0, 10)), engine::FadeTo::create(0.4f, 0)}));
  }
  AudioManager::playSE(homeState.isPlayMusic, "se/play.mp3");
  if (homeState.buttonPlay) homeState.buttonPlay->setEnabled(false);

  const unsigned long long left = stamina - 1;
  if (homeState.viewPlay) homeState.viewPlay->setTexture(playPanelPicture(left));
  showPlayTabPicture(left);

  if (ValueManager::startPlaySpotDate(homeState.selectedPlayId, stamina, getCurrentMoney())) {
    // Taken now, in the press's one commit with the roll: quitting, a kill or
    // leaving home before the date has played cannot keep money the save calls lost.
    setCurrentMoney(0);
    // The money shown goes only when the home screen is seen again: the date tells it first.
    isMoneyLabelHeld_ = true;
    runAction(after(kFollowUpDelay, [this] {
      isMoneyLabelHeld_ = false;
      refreshCurrentMoneyLabel();
    }));
    toPlayScene();
    return;
  }

  runAction(after(kFollowUpDelay, [left] {
    if (left == 0 && homeState.openedPlayRecoverLabel) {
      homeState.openedPlayRecoverLabel->setVisible(true);
      homeState.openedPlayRecoverLabel2->setVisible(true);
      homeState.openedPlayRecoverLabel->setString(ValueManager::getStrRecoveryAllTime());
    }
    homeState.heroLevelLabel->setString(ValueManager::getStrLevel());
    homeState.tapMoneyLabel->setString(tapMoneyText());
  }));
  toPlayScene();
  runTutorialHook(TutorialHook::kClickButtonPlay);
}

void HomeScene::toPlayScene() {
  saveMoneyCount(0);
  runAction(after(kPushDelay, [this] { pushPlayScene(); }));
}

void HomeScene::pushPlayScene() {
  // The date scene's nodes are file-level globals, so two dates started within
  // one frame cannot both be built now; the second waits on the home timeline,
  // which stands still until the first has popped.
  static std::uint64_t pushedInFrame = ~0ULL;
  auto& director = engine::Director::getInstance();
  if (director.getTotalFrames() == pushedInFrame) {
    runAction(after(0, [this] { pushPlayScene(); }));
    return;
  }
  pushedInFrame = director.getTotalFrames();
  engine::Scene* date = PlayScene::createScene();
  if (homeState.buttonPlay) homeState.buttonPlay->setEnabled(true);
  director.pushScene(date, kPushFade);
}

void HomeScene::recoveryStamina(float dt) {
  (void)dt;
  ValueManager::recoveryStamina();
  const unsigned long long stamina = playStamina();
  if (homeState.viewPlay) homeState.viewPlay->setTexture(playPanelPicture(stamina));
  if (stamina > 0) {
    homeState.playRecoverLabel->setVisible(false);
    homeState.playRecoverLabel2->setVisible(false);
    if (homeState.openedPlayRecoverLabel) {
      homeState.openedPlayRecoverLabel->setVisible(false);
      homeState.openedPlayRecoverLabel2->setVisible(false);
    }
  }
  showPlayTabPicture(stamina);
  homeState.tapMoneyLabel->setString(tapMoneyText());
  refreshShareBoostLabel();
}

void HomeScene::onClickButtonTwitterPlay(engine::Ref* sender) {
  (void)sender;
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  NativeLauncher::openTweetDialog(playShareText(homeState.selectedPlayId).c_str(), nullptr, false);
}
