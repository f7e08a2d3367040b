// The welcome back: what the time away paid, told for a few seconds over the
// home screen, with nothing to dismiss.
#include <string>

#include "engine/actions.h"
#include "engine/label.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "text/localized_string.h"

namespace {

constexpr char kAwayMoneyName[] = "awayMoneyLabel";
constexpr float kX = 160.f;
constexpr float kY = 446.f;  // below the header, clear of its money labels
constexpr float kWidth = 300.f;
constexpr float kShownSeconds = 3.0f;
constexpr float kFadeSeconds = 0.8f;
// Above the tutorial bubble, below the tutorial arrow (999); hidden while a
// dialog is open, so it never lies over a dialog's rows.
constexpr float kDrawOrder = 900.f;
constexpr engine::Color4B kOutline{35, 86, 126, 255};

}  // namespace

std::string HomeScene::awayMoneyText(unsigned long long paid) {
  const std::string money = std::string(LocalizedString("YEN_FRONT", "")) +
                            ValueManager::formatNumber(paid) + LocalizedString("YEN_REAR", "");
  std::string text = LocalizedString("AWAY_MONEY", "");
  const std::string placeholder = "{money}";
  const std::size_t at = text.find(placeholder);
  if (at == std::string::npos) return "+" + money;
  return text.replace(at, placeholder.size(), money);
}

void HomeScene::showAwayMoney(unsigned long long paid) {
  if (paid == 0) return;
  // A second return before the first message has gone replaces it.
  if (awayMoneyLabel_) removeChild(awayMoneyLabel_.get());
  engine::Label* label = createLabelOntline(awayMoneyText(paid), 16, 0.5f, 0, kX, kY, 0,
                                            engine::Color4B::WHITE, kOutline, 3);
  label->setWidth(kWidth);
  label->setName(kAwayMoneyName);
  label->setGlobalZOrder(kDrawOrder);
  addChild(label);
  awayMoneyLabel_ = label;
  label->runAction(engine::Sequence::create(
      {engine::DelayTime::create(kShownSeconds),
       engine::Spawn::create({engine::MoveTo::create(kFadeSeconds, engine::Vec2(kX, kY + 20)),
                              engine::FadeOut::create(kFadeSeconds)}),
       engine::RemoveSelf::create()}));
}

void HomeScene::keepAwayMoneyOffDialogs() {
  // Every frame: the weak name, not a search of the screen's children.
  engine::Label* label = awayMoneyLabel_.get();
  if (!label) return;
  const bool dialogOpen = homeState.detailBackGround != nullptr;
  if (label->isVisible() == dialogOpen) label->setVisible(!dialogOpen);
}
