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

constexpr int kTopRank = 4;

std::string L(const char* key) { return LocalizedString(key, ""); }

std::string currentRank(int id) { return ValueManager::getStrActionRank(id); }
std::string currentBonus(int id) { return ValueManager::getStrActionPowerRate(id, 0); }
std::string nextBonus(int id) { return ValueManager::getStrActionPowerRate(id, 1); }
std::string unlockedLevel(int id) { return ValueManager::getStrActionRnakupUnlockedLevel(id); }
std::string rankupCost(int id) { return ValueManager::getStrActionRnakupCost(id); }

struct RankupRow {
  float y;
  const char* caption;
  std::string (*value)(int id);
  engine::NodeRef<engine::Label> HomeScreenState::*label;
};

constexpr RankupRow kRows[] = {
    {172, "CURRENT_RANK", currentRank, &HomeState::detailCurrentRankLabel},
    {154, "CURRENT_RANKUP_BONUS", currentBonus, &HomeState::detailCurrentRankBonusLabel},
    {136, "NEXT_RANKUP_BONUS", nextBonus, &HomeState::detailNextRankBonusLabel},
    {118, "RANKUP_LEVEL", unlockedLevel, &HomeState::detailRankupUnlockedLevelLabel},
    {100, "RANKUP_COST", rankupCost, &HomeState::detailRankupCostLabel},
};

}  // namespace

void HomeScene::onClickButtonRankup(engine::Ref* sender) {
  (void)sender;
  if (homeState.spriteDetailRankup) return;
  if (ValueManager::isGetAction(homeState.selectedActionId)) {
    AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
    createDetail(3);
  } else {
    AudioManager::playSE(homeState.isPlayMusic, "se/itemclick_failed.mp3");
  }
}

void HomeScene::openDetailRankup() {
  if (homeState.spriteDetail) homeState.spriteDetail->setVisible(false);
  if (homeState.detailImage) homeState.detailImage->setVisible(false);

  engine::Sprite* body = engine::Sprite::create("home/view_common.png");
  if (!body) body = engine::Sprite::create();
  body->setAnchorPoint(engine::Vec2(0, 0));
  body->setPosition(10, 259);
  addChild(body);
  homeState.spriteDetailRankup = body;

  const int id = homeState.selectedActionId;
  for (const RankupRow& row : kRows) {
    body->addChild(createLabelDetail(L(row.caption), 13, 0, 0, 10, row.y, 0));
    engine::Label* value = createLabelDetail(row.value(id), 13, 1, 0, 290, row.y, 0);
    body->addChild(value);
    homeState.*row.label = value;
  }

  const engine::Color4B closeOutline = ValueManager::getOutlineColor(2);
  if (ValueManager::getActionRank(id) >= kTopRank) {
    addIfBuilt(body,
               createButton("common/button_gray.png", "common/button_gray.png", 0, 0, 106, 20, 1));
    body->addChild(createButtonCaption(L("BUTTON_CLOSE"), 13, 150, 41, closeOutline));
    return;
  }
  addIfBuilt(body,
             createButton("common/button_gray.png", "common/button_gray.png", 0, 0, 50, 20, 1));
  body->addChild(createButtonCaption(L("BUTTON_CLOSE"), 13, 94, 41, closeOutline));
  addIfBuilt(body,
             createButton("common/button_green.png", "common/button_green.png", 0, 0, 162, 20, 6));
  body->addChild(
      createButtonCaption(L("BUTTON_DO_RANKUP"), 13, 206, 41, ValueManager::getOutlineColor(1)));
}

void HomeScene::setRankupLabels() {
  const int id = homeState.selectedActionId;
  for (const RankupRow& row : kRows) {
    if (engine::Label* label = (homeState.*row.label).get()) label->setString(row.value(id));
  }
}

void HomeScene::onClickButtonRankupDo(engine::Ref* sender) {
  (void)sender;
  const int id = homeState.selectedActionId;
  auto refuse = [this](const char* key) {
    AudioManager::playSE(homeState.isPlayMusic, "se/itemclick_failed.mp3");
    showRisingMessage(this, L(key), 220, 306, false);
  };

  // The first failing check decides the message.
  const int rank = ValueManager::getActionRank(id);
  if (rank >= kTopRank) {
    refuse("BUTTON_CANT_RANKUP_BECAUSE_RANKMAX");
    return;
  }
  const int level = ValueManager::getActionRnakupUnlockedLevel(id);
  if (level > 0 && ValueManager::getLevel() < static_cast<unsigned long long>(level)) {
    refuse("BUTTON_CANT_RANKUP_BECAUSE_LESSLV");
    return;
  }
  const unsigned long long price = ValueManager::getActionRnakupCost(id);
  if (getCurrentMoney() < price) {
    refuse("BUTTON_CANT_RANKUP_BECAUSE_LESSMONEY");
    return;
  }

  AudioManager::playSE(homeState.isPlayMusic, "se/itemclick.mp3");
  showRisingMessage(this, L("BUTTON_DO_RANKUP"), 220, 306, true);
  minusCurrentMoney(price);
  const std::string rankKey = ValueManager::keyWithId("action_rank_key_", id);
  ValueManager::setValueULongLong(rankKey.c_str(),
                                  ValueManager::getValueULongLong(rankKey.c_str()) + 1);
  ValueManager::setActionRank(id, rank + 1);

  setRankupLabels();
  if (homeState.detailActionRankOnButton) {
    homeState.detailActionRankOnButton->setString(ValueManager::getStrActionRank(id));
  }
  setStringActionLabel();
  refreshMoneyRate();
}
