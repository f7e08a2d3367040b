// History screen: build step, totals, the money tick and the way back home.
#include "scenes/history/history_scene.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "game/income_meter.h"
#include "game/value_manager.h"
#include "platform/analytics.h"
#include "scenes/home/tab_screen.h"
#include "text/localized_string.h"

engine::NodeRef<engine::Menu> buttonCoverMusic;

namespace {

constexpr float kContentHeight = 1732;
constexpr std::string_view kMoneyTimerKey = "plusCurrentMoney";
constexpr std::string_view kSaveTimerKey = "saveMoneyCount";

std::string L(char const* key) { return LocalizedString(key, ""); }

// Text on both sides of the number comes from the language table, so a translation can put the
// currency sign before or after it.
std::string yenText(unsigned long long money) {
  return L("YEN_FRONT") + ValueManager::formatNumber(money) + L("YEN_REAR");
}

// The history screen ticks up to twenty times a second, small incomes less
// often; every tick pays what the time since the last one earned.
struct MoneyStep {
  unsigned long long minRate;
  float interval;
};
constexpr MoneyStep kMoneySteps[] = {
    {20, 0.05f}, {10, 0.1f}, {5, 0.2f}, {2, 0.5f}, {0, 1.0f},
};

float moneyTickInterval(unsigned long long rate) {
  for (const MoneyStep& step : kMoneySteps) {
    if (rate >= step.minRate) return step.interval;
  }
  return kMoneySteps[std::size(kMoneySteps) - 1].interval;
}

HistoryScene* liveHistory = nullptr;

}  // namespace

engine::Scene* HistoryScene::createScene() {
  return engine::sceneWithLayer(engine::createAutoreleased<HistoryScene>());
}

HistoryScene::~HistoryScene() {
  if (liveHistory == this) liveHistory = nullptr;
}

HistoryScene* HistoryScene::liveScreen() { return liveHistory; }

bool HistoryScene::init() {
  if (!engine::Layer::init()) return false;
  liveHistory = this;
  GoogleAnalyticsTracker::sendScreen("HistoryScene");
  scheduleUpdate();
  setValue();
  setKeyboardListener();
  createBackground();
  createView();
  return true;
}

// Overwrites both copies with the stored amounts; init and saveMoneyCount share it.
void HistoryScene::setValue() {
  setTotalMoney(ValueManager::getValueULongLong("total_money_key"));
  setCurrentMoney(ValueManager::getValueULongLong("current_money_key"));
}

void HistoryScene::setKeyboardListener() { tab_screen::listenForKeys(this); }

void HistoryScene::createBackground() { tab_screen::addBackground(this); }

void HistoryScene::createView() {
  const float w = engine::Director::getInstance().getVisibleSize().width;

  engine::ScrollView* list = tab_screen::addList(this, this, kContentHeight);

  auto addPlate = [list](float top) {
    if (engine::Sprite* plate = engine::Sprite::create("common/label.png")) {
      plate->setAnchorPoint(engine::Vec2(0, 1));
      plate->setPosition(0, top);
      list->addChild(plate);
    }
  };
  auto addTitle = [this, list](char const* key, float top) {
    engine::Label* title = createLabel(L(key), 13, 0, 1, 10, top);
    title->enableOutline(ValueManager::getOutlineColor(1), 2);
    list->addChild(title);
  };

  addPlate(kContentHeight);
  addTitle("HISTORY", 1728);

  struct Total {
    float top;
    char const* caption;
    std::string value;
  };
  const Total totals[] = {
      {1686, "TOTAL_MONEY", yenText(ValueManager::getValueULongLong("total_money_key"))},
      {1672, "CLEAN_COUNT",
       ValueManager::formatNumber(ValueManager::getValueULongLong("tap_count_key")) + L("COUNT")},
      {1658, "LOST_TOTAL_MONEY", yenText(ValueManager::getValueULongLong("lost_money_key"))},
      {1644, "ACTION_GET_PER", ValueManager::getStrActionGetPer()},
      {1630, "RANKUP_COMPLETED_PER", ValueManager::getStrRankupCompletedPer()},
      {1616, "ARCHIVE_COMPLETED_PER", ValueManager::getStrClearedAchievementPer()},
  };
  for (const Total& row : totals) {
    list->addChild(createLabel(L(row.caption), 11, 0, 1, 10, row.top));
    engine::Label* value = createLabel(row.value, 11, 1, 1, w - 10, row.top);
    if (row.top == totals[0].top) setTotalMoneyLabel(value);
    list->addChild(value);
  }

  if (engine::Menu* off = createButton("history/button_sound_off.png",
                                       "history/button_sound_off.png", 0, 1, 10, 1591, 7)) {
    list->addChild(off);
  }
  buttonCoverMusic =
      createButton("history/button_sound_on.png", "history/button_sound_on.png", 0, 1, 10, 1591, 7);
  if (buttonCoverMusic) {
    list->addChild(buttonCoverMusic.get());
    if (!ValueManager::getValueBool("key_setting_is_play_music")) {
      buttonCoverMusic->setVisible(false);
    }
  }

  addPlate(1532);
  addTitle("STORY", 1528);
  for (int id = 0; id <= 15; ++id) {
    if (engine::Menu* button = createStoryButton(0, 1, 10, 1486 - 86 * id, id)) {
      list->addChild(button);
    }
  }

  if (engine::Menu* back = createButton("tab/tab_back.png", "tab/tab_back.png", 1, 0,
                                        static_cast<int>(w) - 8, 10, 2)) {
    addChild(back);
  }
  addChild(tab_screen::createBackCaption());
}

void HistoryScene::setCurrentMoneyLabel(engine::Label* label) {
  if (label == currentMoneyLabel_.get()) return;
  currentMoneyLabel_.reset(label);
}

// Giving the label already held changes nothing. plusCurrentMoney tests the reference, so it may
// be empty.
void HistoryScene::setTotalMoneyLabel(engine::Label* label) {
  if (label == totalMoneyLabel_.get()) return;
  totalMoneyLabel_.reset(label);
}

void HistoryScene::update(float dt) {
  (void)dt;
  payCoveredTime();
  // Re-arming only changes the interval, so the tick follows the income.
  schedule([this](float t) { plusCurrentMoney(t); },
           moneyTickInterval(ValueManager::getMoneyRate()), kMoneyTimerKey);
  // The money lives here between saves; a kill loses at most this second.
  schedule([this](float) { saveMoneyCount(); }, 1.0f, kSaveTimerKey);
}

void HistoryScene::payCoveredTime() {
  auto& director = engine::Director::getInstance();
  // Frames without this screen are another screen's: a replayed chapter, or
  // the way here from home.
  if (!IncomeMeter::played().resumeFrame(director.getTotalFrames(), director.getTotalTime()))
    return;
  plusCurrentMoney(0);
  saveMoneyCount();
}

void HistoryScene::plusCurrentMoney(float dt) {
  (void)dt;
  const unsigned long long amount = IncomeMeter::played().pay(
      engine::Director::getInstance().getTotalTime(), ValueManager::getMoneyRate());
  setCurrentMoney(ValueManager::plusSaturated(getCurrentMoney(), amount));
  setTotalMoney(ValueManager::plusSaturated(getTotalMoney(), amount));
  if (totalMoneyLabel_) totalMoneyLabel_->setString(yenText(getTotalMoney()));
}

void HistoryScene::saveMoneyCount() {
  ValueManager::setValueULongLong("current_money_key", getCurrentMoney());
  ValueManager::setValueULongLong("total_money_key", getTotalMoney());
  // Saved with the money it is paid up to, as on home.
  ValueManager::saveBackgroundTime();
}

void HistoryScene::onApplicationWillEnterForeground() {
  // The application has added the time away to the store.
  setValue();
  if (totalMoneyLabel_) totalMoneyLabel_->setString(yenText(getTotalMoney()));
}

void HistoryScene::stopEarning() {
  plusCurrentMoney(0);  // the next screen takes the meter over from now
  saveMoneyCount();
  unscheduleUpdate();
  unschedule(kMoneyTimerKey);
  unschedule(kSaveTimerKey);
  // The next screen reads the store from here on; a later save of this one
  // (at the background) would write older money over it.
  if (liveHistory == this) liveHistory = nullptr;
}

void HistoryScene::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  (void)event;
  // The null sender is fine because onClickCloseButton ignores it.
  if (key == engine::KeyCode::BACK) onClickCloseButton(nullptr);
}

void HistoryScene::onClickCloseButton(engine::Ref* sender) {
  (void)sender;
  stopEarning();
  tab_screen::leaveForNewHome(this);
}
