// The rank-up dialog over the action detail dialog: figures of the current and
// the next rank, and one rank up per press once level and money suffice.
#include <string>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "platform/audio_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "text/localized_string.h"

namespace {

// Body coordinates. The rows sit 10 higher and the buttons 6 lower than the
// dialog's first layout, so the feedback (32 tall, rising 20) passes between
// them without touching either.
constexpr float kMessageX = 150.f;
constexpr float kMessageY = 56.f;
constexpr int kButtonY = 14;
constexpr float kCaptionY = 35.f;

// "Dish Duty · Rookie": what the pink band of the dialog ranks up.
std::string titleText(int id) {
  return std::string(LocalizedString(ValueManager::keyWithId("ACTION_NAME_", id).c_str(), "")) +
         " · " + ValueManager::getStrActionRank(id);
}

std::string L(const char* key) { return LocalizedString(key, ""); }

std::string currentRank(int id) { return ValueManager::getStrActionRank(id); }
// The second argument counts ranks ahead of the present one: 0 gives the figure for the rank held,
// 1 the figure for the rank after it.
std::string currentBonus(int id) { return ValueManager::getStrActionPowerRate(id, 0); }
std::string nextBonus(int id) { return ValueManager::getStrActionPowerRate(id, 1); }
std::string unlockedLevel(int id) { return ValueManager::getStrActionRnakupUnlockedLevel(id); }
std::string rankupCost(int id) { return ValueManager::getStrActionRnakupCost(id); }

// One row of the dialog. The function pointer yields the figure for an action id and the member
// pointer names the homeState reference that keeps its label, so building and refreshing run over
// the same table and cannot drift apart.
struct RankupRow {
  float y;
  const char* caption;
  std::string (*value)(int id);
  engine::NodeRef<engine::Label> HomeScreenState::*label;
};

// Rows step down by 18, from 182 to 110; a new row needs its own label reference in the home
// state.
constexpr RankupRow kRows[] = {
    {182, "CURRENT_RANK", currentRank, &HomeState::detailCurrentRankLabel},
    {164, "CURRENT_RANKUP_BONUS", currentBonus, &HomeState::detailCurrentRankBonusLabel},
    {146, "NEXT_RANKUP_BONUS", nextBonus, &HomeState::detailNextRankBonusLabel},
    {128, "RANKUP_LEVEL", unlockedLevel, &HomeState::detailRankupUnlockedLevelLabel},
    {110, "RANKUP_COST", rankupCost, &HomeState::detailRankupCostLabel},
};

}  // namespace

void HomeScene::onClickButtonRankup(engine::Ref* sender) {
  (void)sender;
  // openDetailRankup sets this reference, so a press while the dialog stands is dropped without a
  // sound and no second body is stacked on the first.
  if (homeState.spriteDetailRankup) return;
  if (ValueManager::isGetAction(homeState.selectedActionId)) {
    AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
    createDetail(3);
  } else {
    AudioManager::playSE(homeState.isPlayMusic, "se/itemclick_failed.mp3");
  }
}

void HomeScene::openDetailRankup() {
  // The detail dialog is hidden, not removed. Either reference may be empty, so each is tested.
  if (homeState.spriteDetail) homeState.spriteDetail->setVisible(false);
  if (homeState.detailImage) homeState.detailImage->setVisible(false);

  engine::Sprite* body = engine::Sprite::create("home/view_common.png");
  // If the picture cannot be loaded, an empty sprite takes its place, so the rows and buttons
  // below still have a parent.
  if (!body) body = engine::Sprite::create();
  body->setAnchorPoint(engine::Vec2(0, 0));
  body->setPosition(10, 259);
  addChild(body);
  homeState.spriteDetailRankup = body;

  const int id = homeState.selectedActionId;
  engine::Label* title = createLabelDetail(titleText(id), 16, 0.5f, 0.5f, 150, 218, 0);
  body->addChild(title);
  homeState.detailRankupTitleLabel = title;
  // Captions start at x 10, while figures are anchored by their right edge at 290, so a longer
  // figure grows to the left.
  for (const RankupRow& row : kRows) {
    body->addChild(createLabelDetail(L(row.caption), 13, 0, 0, 10, row.y, 0));
    engine::Label* value = createLabelDetail(row.value(id), 13, 1, 0, 290, row.y, 0);
    body->addChild(value);
    homeState.*row.label = value;
  }

  const engine::Color4B closeOutline = ValueManager::getOutlineColor(2);
  // At the top rank the rows still show, but the only button is the one that closes, set in the
  // middle. Each caption's x is its button's x plus 44: 106 gives 150 here, 50 gives 94 and 162
  // gives 206 below. Move both together.
  if (ValueManager::getActionRank(id) >= ValueManager::kMaxRank) {
    addIfBuilt(body, createButton("common/button_gray.png", "common/button_gray.png", 0, 0, 106,
                                  kButtonY, 1));
    body->addChild(createButtonCaption(L("BUTTON_CLOSE"), 13, 150, kCaptionY, closeOutline));
    return;
  }
  addIfBuilt(body, createButton("common/button_gray.png", "common/button_gray.png", 0, 0, 50,
                                kButtonY, 1));
  body->addChild(createButtonCaption(L("BUTTON_CLOSE"), 13, 94, kCaptionY, closeOutline));
  addIfBuilt(body, createButton("common/button_green.png", "common/button_green.png", 0, 0, 162,
                                kButtonY, 6));
  body->addChild(createButtonCaption(L("BUTTON_DO_RANKUP"), 13, 206, kCaptionY,
                                     ValueManager::getOutlineColor(1)));
}

// Rewrites the open dialog in place after a rank up. Labels that are no longer there are skipped.
void HomeScene::setRankupLabels() {
  const int id = homeState.selectedActionId;
  if (engine::Label* title = homeState.detailRankupTitleLabel.get())
    title->setString(titleText(id));
  for (const RankupRow& row : kRows) {
    if (engine::Label* label = (homeState.*row.label).get()) label->setString(row.value(id));
  }
}

void HomeScene::onClickButtonRankupDo(engine::Ref* sender) {
  (void)sender;
  const int id = homeState.selectedActionId;
  engine::Node* body = homeState.spriteDetailRankup.get();
  // Without a dialog body the message hangs on the home screen itself, so it always has a parent.
  if (!body) body = this;
  auto refuse = [body](const char* key) {
    AudioManager::playSE(homeState.isPlayMusic, "se/itemclick_failed.mp3");
    showRisingMessage(body, L(key), kMessageX, kMessageY, false);
  };

  // The first failing check decides the message.
  const int rank = ValueManager::getActionRank(id);
  if (rank >= ValueManager::kMaxRank) {
    refuse("BUTTON_CANT_RANKUP_BECAUSE_RANKMAX");
    return;
  }
  const int level = ValueManager::getActionRnakupUnlockedLevel(id);
  // A level of 0 or below sets no condition. Testing that first also keeps a negative value from
  // the cast, where -1 would become the largest unsigned number and refuse everyone. Reaching the
  // level exactly is enough.
  if (level > 0 && ValueManager::getLevel() < static_cast<unsigned long long>(level)) {
    refuse("BUTTON_CANT_RANKUP_BECAUSE_LESSLV");
    return;
  }
  const unsigned long long price = ValueManager::getActionRnakupCost(id);
  // Money equal to the price suffices: 500 against 500 passes and leaves 0. This check must
  // precede the spend, because minusCurrentMoney stops at zero instead of failing and would let
  // the rank go for too little.
  if (getCurrentMoney() < price) {
    refuse("BUTTON_CANT_RANKUP_BECAUSE_LESSMONEY");
    return;
  }

  AudioManager::playSE(homeState.isPlayMusic, "se/itemclick.mp3");
  showRisingMessage(body, L("BUTTON_DO_RANKUP"), kMessageX, kMessageY, true);
  // The price was read before the rank changes, so the spend matches the amount just checked. This
  // call also saves the money.
  minusCurrentMoney(price);
  const std::string rankKey = ValueManager::keyWithId("action_rank_key_", id);
  ValueManager::setValueULongLong(rankKey.c_str(), static_cast<unsigned long long>(rank + 1));
  // The stored value and the rank ValueManager holds both get the same number: a rank of 3 read
  // above becomes 4 in each.
  ValueManager::setActionRank(id, rank + 1);

  // The texts are asked from ValueManager again, so this and the refreshes below must follow the
  // new rank.
  setRankupLabels();
  if (homeState.detailActionRankOnButton) {
    homeState.detailActionRankOnButton->setString(ValueManager::getStrActionRank(id));
  }
  setStringActionLabel();
  refreshMoneyRate();
}
