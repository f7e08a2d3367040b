/*
 * Builds a home screen in a known state for a test and reads back what it shows. SetUp resets the
 * shared homeState and the values held by ValueManager; a test then writes its save values and
 * calls openHome, which runs the scene and keeps the HomeScene pointer. The dialog helpers write
 * to that scene and to homeState, so they need openHome first. The readers take their answers from
 * the running scene, the driver or homeState, and so show the screen as it is at the moment of the
 * call.
 */
#include "tests/scenes/home/home_fixture.h"

#include <cmath>
#include <functional>

#include "engine/director.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "text/localized_string.h"

namespace home_testing {

namespace {

// The size check has to come first: the subtraction is unsigned, and for a text shorter than the
// suffix it would wrap and make compare throw.
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A hidden node ends the descent, so a visible sprite under a hidden parent is not reported.
// Parents are visited before their children.
void walk(engine::Node* node, const std::function<void(engine::Node*)>& visit) {
  if (!node->isVisible()) return;
  visit(node);
  for (engine::Node* child : node->getChildren()) walk(child, visit);
}

}  // namespace

void HomeFixture::SetUp() {
  GameFixture::SetUp();
  // One process may run many cases; start every case from a program start.
  homeState = HomeState{};
  for (int id = 1; id <= 14; ++id) {
    ValueManager::setActionCount(id, 0);
    ValueManager::setActionRank(id, 1);
  }
  ValueManager::setLevel(1);
}

bool HomeFixture::homeButtonsEnabled() {
  // Stops at the first menu that is off. The pointers are used unchecked, so the home screen must
  // be open.
  for (engine::Menu* menu :
       {homeState.tabAction.get(), homeState.tabPlay.get(), homeState.tabAchivement.get(),
        homeState.tabHistory.get(), homeState.buttonOf.get(), homeState.buttonSharePowerup.get(),
        homeState.buttonMovie.get()}) {
    if (!menu->isEnabled()) return false;
  }
  return true;
}

void HomeFixture::returningPlayer(unsigned long long stamina) {
  store().setBoolForKey("is_not_first_now_key", true);
  store().setBoolForKey("key_is_first_wake_setting_music", true);
  store().setBoolForKey("key_setting_is_play_music", true);
  setStored("play_spot_stamina_key", stamina);
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
}

// Call it before openHome to have the copies counted in the opening income. A test that adds
// copies later must also refresh homeState.moneyRate itself.
void HomeFixture::ownAction(int id, unsigned long long count) {
  setStored(ValueManager::keyWithId("action_count_key_", id).c_str(), count);
  ValueManager::setActionCount(id, count);
}

void HomeFixture::setStored(const char* key, unsigned long long value) {
  ValueManager::setValueULongLong(key, value);
}

unsigned long long HomeFixture::stored(const char* key) {
  return ValueManager::getValueULongLong(key);
}

HomeScene* HomeFixture::openHome() {
  engine::Scene* scene = HomeScene::createScene();
  runScene(scene);
  // The home layer is expected as the scene's first child; a different type there leaves home_
  // null.
  home_ = dynamic_cast<HomeScene*>(scene->getChildren().front());
  return home_;
}

std::string HomeFixture::moneyLabel() {
  auto* label = dynamic_cast<engine::Label*>(driver().findNode("_currentMoneyLabel"));
  // A missing label, or a node of another type, gives a text that no money string equals, so the
  // comparison fails instead of crashing.
  return label ? label->getString() : "<none>";
}

std::string HomeFixture::L(const char* key) { return LocalizedString(key, ""); }

std::string HomeFixture::yen(unsigned long long money) {
  return L("YEN_FRONT") + ValueManager::formatNumber(money) + L("YEN_REAR");
}

int HomeFixture::countEffects(const std::string& effect) {
  int n = 0;
  // The comparison adds 1 for an exact match of the whole path and 0 otherwise.
  for (const std::string& played : effectsPlayed()) n += played == effect;
  return n;
}

std::vector<std::string> HomeFixture::visiblePictures() {
  std::vector<std::string> paths;
  walk(engine::Director::getInstance().getRunningScene(), [&](engine::Node* node) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if (sprite && sprite->getTexture()) paths.push_back(sprite->getTexture()->path());
  });
  return paths;
}

bool HomeFixture::showsPicture(const std::string& suffix) {
  for (const std::string& path : visiblePictures()) {
    if (endsWith(path, suffix)) return true;
  }
  return false;
}

bool HomeFixture::hasLabel(const std::string& text, float x, float y) {
  for (const engine::LabelInfo& info : driver().visibleLabels()) {
    if (info.text == text && std::abs(info.position.x - x) < 0.01f &&
        std::abs(info.position.y - y) < 0.01f) {
      return true;
    }
  }
  return false;
}

void HomeFixture::openDialog() {
  homeState.CAN_CLEANING = false;
  home_->disableButton();
  home_->visibleDetailBackground();
  engine::Sprite* body = engine::Sprite::create();
  body->setTextureRect(engine::Rect(0, 0, 300, 300));
  body->setPosition(10, 80);
  home_->addChild(body);
  homeState.spriteDetail = body;
  engine::Sprite* image = engine::Sprite::create();
  image->setTextureRect(engine::Rect(0, 0, 300, 100));
  image->setPosition(10, 386);
  home_->addChild(image);
  homeState.detailImage = image;
}

// The first-level dialog is hidden, not removed, so closing the second level can show it again.
// Needs openDialog first; the caller's slot decides which second-level dialog this counts as.
void HomeFixture::openSecondLevel(engine::NodeRef<engine::Sprite>& slot) {
  homeState.spriteDetail->setVisible(false);
  homeState.detailImage->setVisible(false);
  engine::Sprite* dialog = engine::Sprite::create();
  dialog->setTextureRect(engine::Rect(0, 0, 280, 200));
  home_->addChild(dialog);
  slot = dialog;
}

engine::Vec2 HomeFixture::heroineCentre() {
  // Half the content size is a point in the sprite's own space, for example (20, 30) for 40 by 60;
  // the conversion then applies the sprite's placement.
  const engine::Size size = homeState.fieldHeroinSprite->getContentSize();
  return homeState.fieldHeroinSprite->convertToWorldSpace(
      engine::Vec2(size.width / 2, size.height / 2));
}

engine::Vec2 HomeFixture::heroineCorner() {
  return homeState.fieldHeroinSprite->convertToWorldSpace(engine::Vec2(0, 0));
}

std::string HomeFixture::heroinePicture() {
  engine::Texture* texture = homeState.fieldHeroin->getTexture();
  return texture ? texture->path() : "";
}

}  // namespace home_testing
