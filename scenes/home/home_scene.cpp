// Home screen: build step, frame loop, money, keys and the tabs that leave.
#include "scenes/home/home_scene.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "game/income_meter.h"
#include "game/value_manager.h"
#include "platform/analytics.h"
#include "platform/audio_manager.h"
#include "platform/native_launcher.h"
#include "scenes/achievement/achievement_scene.h"
#include "scenes/history/history_scene.h"
#include "scenes/home/home_state.h"
#include "text/localized_string.h"

// Outlives every HomeScene, so its node pointers can refer to a screen that is gone; init clears
// the dialog and menu ones.
HomeState homeState;

namespace {

// onApplicationWillEnterForeground searches the running scene for this name, so createHeader must
// give it to the money label.
constexpr char kCurrentMoneyLabelName[] = "_currentMoneyLabel";
constexpr unsigned long long kMoneyMax = ULLONG_MAX;

std::string L(char const* key) { return LocalizedString(key, ""); }

// Built in one reused buffer: the money text changes ten times a second.
const std::string& yenText(unsigned long long money) {
  // The next call overwrites the returned text; copy it if it must last longer than that.
  static std::string text;
  text.assign(LocalizedString("YEN_FRONT", ""));
  ValueManager::appendFormattedNumber(text, money);
  text.append(LocalizedString("YEN_REAR", ""));
  return text;
}

// The money tick pays at most ten times a second, and small incomes tick less
// often, so the label moves by whole yen; every tick pays what the time since
// the last one earned.
float moneyTickInterval(unsigned long long rate) {
  if (rate >= 10) return 0.1f;
  if (rate >= 5) return 0.2f;
  if (rate >= 2) return 0.5f;
  return 1.0f;
}

// Tutorial steps run from 1 to 27; while one runs the screen must not be left.
bool isTutorialRunning() { return homeState.tutorialId >= 1 && homeState.tutorialId <= 27; }

// The tabs and side buttons that menus and dialogs switch off.
std::array<engine::Menu*, 7> homeButtons() {
  return {homeState.tabAction.get(),  homeState.tabPlay.get(),  homeState.tabAchivement.get(),
          homeState.tabHistory.get(), homeState.buttonOf.get(), homeState.buttonSharePowerup.get(),
          homeState.buttonMovie.get()};
}

engine::NodeRef<HomeScene> liveHome;

}  // namespace

engine::Scene* HomeScene::createScene() {
  return engine::sceneWithLayer(engine::createAutoreleased<HomeScene>());
}

HomeScene::~HomeScene() = default;

HomeScene* HomeScene::liveScreen() { return liveHome.get(); }

bool HomeScene::init() {
  if (!engine::Layer::init()) return false;
  liveHome = this;
  // Names left by a screen that is gone must not be taken for this one's.
  homeState.resetScreen();
  GoogleAnalyticsTracker::sendScreen("HomeScene");

  currentMoney_ = ValueManager::getValueULongLong("current_money_key");
  totalMoney_ = ValueManager::getValueULongLong("total_money_key");
  scheduleUpdate();

  setValue();
  // After setValue: the income needs the mirror it loads.
  homeState.moneyRate = ValueManager::getMoneyRate();
  setKeyboardListener();
  createBackground();
  createField();
  createHeader();
  createView();
  createTab();

  if (!ValueManager::getValueBool("key_is_first_wake_setting_music")) {
    ValueManager::setValueBool("key_setting_is_play_music", true);
    ValueManager::setValueBool("key_is_first_wake_setting_music", true);
  }
  ValueManager::setValueBool("key_is_enable_button_movie_ad", true);
  homeState.isPlayMusic = ValueManager::getValueBool("key_setting_is_play_music");
  AudioManager::playBGM("bgm/bgm_default.mp3");

  if (!ValueManager::getValueBool("is_not_first_now_key")) {
    ValueManager::setValueBool("is_not_first_now_key", true);
    homeState.tutorialId = 2;
    createTutorial();
  }
  showAwayMoney(ValueManager::takeBackgroundTimeMoneyPaid());
  return true;
}

void HomeScene::setValue() {
  setTotalMoney(ValueManager::getValueULongLong("total_money_key"));
  // Counts, ranks and hero level, with ranks and level 0 repaired to 1.
  ValueManager::loadStatus();

  auto& store = engine::Settings::getInstance();
  if (ValueManager::getStamina() == 0 &&
      store.getIntegerForKey("save_back_ground_time_key", 0) == 0) {
    ValueManager::setValueULongLong("play_spot_stamina_key", 3);
    store.setIntegerForKey("save_back_ground_time_key", 1);
  }
}

void HomeScene::setKeyboardListener() {
  auto* listener = engine::EventListenerKeyboard::create();
  listener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
    onKeyReleased(key, event);
  };
  // Ties the listener to this layer, whose pointer the callback captures.
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void HomeScene::createBackground() {
  const engine::Size win = engine::Director::getInstance().getVisibleSize();
  engine::Sprite* bg = engine::Sprite::create("common/bg.png");
  // An empty sprite stands in for a missing picture, so the calls below have an object to work on.
  if (!bg) bg = engine::Sprite::create();
  bg->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  bg->setPosition(win.width / 2, win.height / 2);
  addChild(bg);
}

void HomeScene::createHeader() {
  const engine::Size win = engine::Director::getInstance().getVisibleSize();
  const float w = win.width, h = win.height;

  engine::Sprite* box = engine::Sprite::create("home/header_status_box.png");
  if (!box) box = engine::Sprite::create();
  box->setAnchorPoint(engine::Vec2(0, 1));
  box->setPosition(0, h);
  addChild(box);

  engine::Label* money = createLabel(yenText(ValueManager::getValueULongLong("current_money_key")),
                                     18, 1, 1, w - 4, h - 1, 1);
  money->setName(kCurrentMoneyLabelName);
  setCurrentMoneyLabel(money);
  addChild(money);

  engine::Label* rate = createLabel(ValueManager::getStrMoneyRate(), 13, 1, 1, w - 4, h - 24, 1);
  setGetMoneyRateLabel(rate);
  addChild(rate);

  homeState.heroLevelLabel = createLabel(ValueManager::getStrLevel(), 13, 1, 1, w - 4, h - 40, 1);
  addChild(homeState.heroLevelLabel.get());
}

void HomeScene::createView() {
  const float w = engine::Director::getInstance().getVisibleSize().width;

  homeState.tapMoneyLabel =
      createLabel(L("YEN_TAP_FRONT") + ValueManager::getStrOneTapMoney() + L("YEN_TAP_REAR"), 13, 1,
                  0, w - 14, 214, 0);
  addChild(homeState.tapMoneyLabel.get());

  homeState.ofPlusPer = createLabel(ValueManager::getStrOfPlusPer(), 13, 1, 0, w - 50, 180, 1);
  addChild(homeState.ofPlusPer.get());

  const int right = static_cast<int>(w) - 10;
  homeState.buttonOf =
      createButton("home/button_of.png", "home/button_of.png", 1, 0, right, 174, 15);
  if (homeState.buttonOf) addChild(homeState.buttonOf.get());
  homeState.buttonSharePowerup =
      createButton("home/button_share.png", "home/button_share.png", 1, 0, right, 130, 16);
  if (homeState.buttonSharePowerup) addChild(homeState.buttonSharePowerup.get());

  homeState.shareBoostLabel = createLabel(L("TG"), 13, 1, 0, w - 50, 135, 1);
  addChild(homeState.shareBoostLabel.get());

  homeState.buttonMovie =
      createButton("home/button_movie.png", "home/button_movie.png", 0, 0, 10, 137, 17);
  if (homeState.buttonMovie) {
    homeState.buttonMovie->setVisible(false);
    addChild(homeState.buttonMovie.get());
  }
  if (!ValueManager::isLockedMovieAd() &&
      !ValueManager::getValueBool("key_is_loaded_play_movie_ad")) {
    NativeLauncher::requestRewardedVideo();
  }
}

void HomeScene::createTab() {
  const int w = static_cast<int>(engine::Director::getInstance().getVisibleSize().width);
  const unsigned long long stamina = ValueManager::getStamina();
  const std::string playPicture = "tab/tab_play_" + std::to_string(stamina) + ".png";

  homeState.tabAction = createTab("tab/tab_action.png", "tab/tab_action.png", 0, 0, 8, 0, 1);
  homeState.tabPlay = createTab(playPicture.c_str(), playPicture.c_str(), 0, 0, 86, 0, 2);
  homeState.tabAchivement =
      createTab("tab/tab_achievement.png", "tab/tab_achievement.png", 1, 0, w - 86, 10, 4);
  homeState.tabHistory =
      createTab("tab/tab_history.png", "tab/tab_history.png", 1, 0, w - 8, 10, 3);
  for (engine::Menu* tab : {homeState.tabAction.get(), homeState.tabPlay.get(),
                            homeState.tabAchivement.get(), homeState.tabHistory.get()}) {
    if (tab) addChild(tab);
  }

  const engine::Color4B white = engine::Color4B::WHITE;
  const engine::Color4B green{10, 94, 67, 255};
  const engine::Color4B gold{104, 90, 8, 255};
  const engine::Color4B blue{0, 91, 158, 255};
  const engine::Color4B pink{166, 44, 116, 255};

  addChild(createLabelOntline(L("ACTION"), 11, 0.5f, 0, 43, 13, 0, white, green, 2));
  homeState.playRecoverLabel = createLabelOntline(ValueManager::getStrRecoveryAllTime(), 11, 0.5f,
                                                  0.5f, 121, 49, 0, white, gold, 2);
  homeState.playRecoverLabel->setVisible(stamina == 0);
  addChild(homeState.playRecoverLabel.get());
  homeState.playRecoverLabel2 =
      createLabelOntline(L("RECOVERY_ALL"), 11, 0.5f, 0.5f, 121, 37, 0, white, gold, 2);
  homeState.playRecoverLabel2->setVisible(stamina == 0);
  addChild(homeState.playRecoverLabel2.get());
  addChild(createLabelOntline(L("PLAY"), 11, 0.5f, 0, 121, 13, 0, white, gold, 2));
  // The Chinese and Korean font is narrower; other scripts need the smaller size to fit.
  const bool secondFont = std::string(ValueManager::getSystemFont()) == "fonts/mplus-1c-heavy.ttf";
  addChild(createLabelOntline(L("BUTTON_ACHIEVEMENT"), secondFont ? 11 : 9, 0.5f, 0.5f, w - 121, 23,
                              0, white, blue, 2));
  addChild(createLabelOntline(L("HISTORY"), 11, 0.5f, 0, w - 43, 13, 0, white, pink, 2));
}

void HomeScene::setCurrentMoneyLabel(engine::Label* label) {
  if (label == currentMoneyLabel_.get()) return;
  currentMoneyLabel_.reset(label);
}

void HomeScene::setGetMoneyRateLabel(engine::Label* label) {
  if (label == moneyRateLabel_.get()) return;
  moneyRateLabel_.reset(label);
}

void HomeScene::update(float dt) {
  (void)dt;
  payCoveredTime();
  // Re-arming only changes the interval, so a new income takes effect at once.
  schedule([this](float t) { updatePlusCurrentMoney(t); }, moneyTickInterval(homeState.moneyRate),
           "updatePlusCurrentMoney");
  schedule([this](float t) { moveFieldHeroin(t); }, 5.0f, "moveFieldHeroin");
  schedule([this](float t) { walkFieldHeroin(t); }, 5.0f, "walkFieldHeroin");
  schedule([this](float t) { recoveryStamina(t); }, 1.0f, "recoveryStamina");
  schedule([this](float t) { saveBackgroundTime(t); }, 60.0f, "saveBackgroundTime");
  schedule([this](float t) { saveMoneyCount(t); }, 1.0f, "saveMoneyCount");
  loadedPlayMovieAd();
  // An open menu panel's top edge would cut the tap money label in two; the
  // side column is switched off behind the panel anyway.
  if (homeState.tapMoneyLabel) {
    const bool behindPanel = homeState.viewAction || homeState.viewPlay;
    if (homeState.tapMoneyLabel->isVisible() == behindPanel)
      homeState.tapMoneyLabel->setVisible(!behindPanel);
  }
  keepAwayMoneyOffDialogs();
}

void HomeScene::updatePlusCurrentMoney(float dt) {
  (void)dt;
  payIncome();
}

void HomeScene::payIncome() {
  plusCurrentMoney(IncomeMeter::played().pay(engine::Director::getInstance().getTotalTime(),
                                             homeState.moneyRate));
}

void HomeScene::payCoveredTime() {
  auto& director = engine::Director::getInstance();
  // Frames without this screen are another screen's (a date, a chapter, the
  // way here from another tab): the background runs no frames at all, and is
  // paid as time away.
  if (!IncomeMeter::played().resumeFrame(director.getTotalFrames(), director.getTotalTime()))
    return;
  payAndSaveMoney();
}

void HomeScene::stopEarning() {
  payAndSaveMoney();
  unscheduleUpdate();
  unschedule("updatePlusCurrentMoney");
  unschedule("saveMoneyCount");
  unschedule("saveBackgroundTime");
  // Until the next screen runs, the background and the return are its to
  // handle: this one's money is saved and no longer moves.
  if (liveHome.get() == this) liveHome = nullptr;
}

void HomeScene::refreshCurrentMoneyLabel() {
  if (isMoneyLabelHeld_) return;
  if (currentMoneyLabel_) currentMoneyLabel_->setString(yenText(currentMoney_));
}

// Adds income to the current and the total money. A pending reload comes first, so that amounts
// written to the store meanwhile are taken over instead of being overwritten by the next save.
void HomeScene::plusCurrentMoney(unsigned long long amount) {
  if (homeState.isReloadMoney) {
    currentMoney_ = ValueManager::getValueULongLong("current_money_key");
    totalMoney_ = ValueManager::getValueULongLong("total_money_key");
    homeState.isReloadMoney = false;
  }
  // Limits the amount to the room left, since adding first would wrap round. With 5 left below the
  // maximum, an amount of 10 adds 5, and the total also grows by 5 at most.
  const unsigned long long added = std::min(amount, kMoneyMax - currentMoney_);
  currentMoney_ += added;
  refreshCurrentMoneyLabel();
  totalMoney_ += std::min(added, kMoneyMax - totalMoney_);
}

void HomeScene::minusCurrentMoney(unsigned long long amount) {
  // Callers check the amount first; stopping at zero keeps a faulty caller from
  // wrapping the money round to a fortune.
  currentMoney_ -= std::min(amount, currentMoney_);
  isMoneyLabelHeld_ = false;  // a spend shows what is left
  refreshCurrentMoneyLabel();
  // Both values, in the spend's one commit: the money held still carries what
  // was earned since the last save, and a kill now must not leave it missing
  // from the money earned.
  saveMoneyCount(0);
}

void HomeScene::saveMoneyCount(float dt) {
  (void)dt;
  ValueManager::setValueULongLong("current_money_key", currentMoney_);
  ValueManager::setValueULongLong("total_money_key", totalMoney_);
  // The moment goes with the money it is paid up to: a game killed after this
  // save is paid its time away from here, not again from an older time save.
  ValueManager::saveBackgroundTime();
}

void HomeScene::payAndSaveMoney() {
  payIncome();
  saveMoneyCount(0);
}

void HomeScene::saveBackgroundTime(float dt) {
  (void)dt;
  ValueManager::saveBackgroundTime();
}

void HomeScene::onApplicationWillEnterForeground() {
  currentMoney_ = ValueManager::getValueULongLong("current_money_key");
  totalMoney_ = ValueManager::getValueULongLong("total_money_key");

  engine::Label* found = nullptr;
  if (engine::Scene* scene = engine::Director::getInstance().getRunningScene()) {
    scene->enumerateChildren(std::string("//") + kCurrentMoneyLabelName, [&](engine::Node* node) {
      if (auto* label = dynamic_cast<engine::Label*>(node)) found = label;
      return false;
    });
  }
  if (found) {
    setCurrentMoneyLabel(found);
    found->setString(ValueManager::formatNumber(currentMoney_) + L("YEN"));
  } else {
    refreshCurrentMoneyLabel();  // covered: shown as it is when the cover pops
  }
  homeState.isReloadMoney = true;
  showAwayMoney(ValueManager::takeBackgroundTimeMoneyPaid());
}

void HomeScene::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  (void)event;
  if (key != engine::KeyCode::BACK) return;
  if (homeState.spriteDetailRankup || homeState.spriteDetailReview || homeState.spriteDetail) {
    onClickButtonClose(nullptr);
    return;
  }
  if (homeState.viewAction) {
    onClickActionMenuClose(nullptr);
    return;
  }
  if (homeState.viewPlay) {
    onClickPlayMenuClose(nullptr);
    return;
  }
  auto& director = engine::Director::getInstance();
  director.stopAnimation();
  // Money earned since the last 1 s save would be lost on quitting, and the
  // affordable-action notification reads the saved money.
  payAndSaveMoney();  // the moment of the time away with it
  ValueManager::setNotification(2);
  ValueManager::setNotification(1);
  director.end();
}

void HomeScene::onClickTabHistory(engine::Ref* sender) {
  (void)sender;
  leaveHome(&HistoryScene::createScene, "HistoryScene");
}

void HomeScene::onClickTabAchievement(engine::Ref* sender) {
  (void)sender;
  leaveHome(&AchievementScene::createScene, "AchievementScene");
}

void HomeScene::leaveHome(engine::Scene* (*createTarget)(), const char* targetName) {
  if (isTutorialRunning()) return;
  if (!createTarget) {
    // Leaving would strip the listeners with nowhere to go, so stay.
    engine::log("HomeScene", "%s is not available in this build", targetName);
    return;
  }
  stopEarning();
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  homeState.spriteDetail = nullptr;
  homeState.detailImage = nullptr;
  homeState.spriteDetailRankup = nullptr;
  forgetActionDialog();
  homeState.isVisibleBubble = false;
  getEventDispatcher()->removeAllEventListeners();
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(0), engine::CallFunc::create([createTarget] {
         engine::Scene* next = createTarget();
         auto& director = engine::Director::getInstance();
         director.purgeCachedData();
         director.replaceScene(next, 0.4f);
       })}));
}

// Nothing counts the calls: a single enableButton undoes any number of disableButton calls.
void HomeScene::disableButton() {
  for (engine::Menu* menu : homeButtons()) {
    if (menu) menu->setEnabled(false);
  }
}

void HomeScene::enableButton() {
  for (engine::Menu* menu : homeButtons()) {
    if (menu) menu->setEnabled(true);
  }
}
