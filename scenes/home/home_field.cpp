// The tap field and the heroine who walks on it.
#include <algorithm>
#include <climits>
#include <string>

#include "engine/actions.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "platform/audio_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "text/localized_string.h"

namespace {

constexpr float kFieldWidth = 320.f;
constexpr float kFieldHeight = 330.f;
// Touches that begin at or below this height may press rows of the menus.
constexpr float kOpenMenuHeight = 230.f;
// A tap's sparkle lasts well under a second; none outlives this.
constexpr float kLongestSparkleSeconds = 3.f;

constexpr char kHeroinStand[] = "home/field/field_heroin_stand.png";
constexpr char kHeroinWalkA[] = "home/field/field_heroin_walk_a.png";
constexpr char kHeroinWalkB[] = "home/field/field_heroin_walk_b.png";
constexpr char kHeroinTalk[] = "home/field/field_heroin_talk.png";

// Each delay counts from the start of the walk, not from the entry before it, because
// walkFieldHeroin starts a separate sequence for every entry and they run side by side.
struct WalkFrame {
  float delay;
  const char* picture;
};
constexpr WalkFrame kWalkFrames[] = {
    {0.5f, kHeroinWalkB}, {1.0f, kHeroinWalkA}, {1.5f, kHeroinWalkB}, {2.0f, kHeroinStand}};

std::string L(char const* key) { return LocalizedString(key, ""); }

// Falls back to an empty sprite when the picture cannot be created, so callers can place it and
// add it without a null check.
engine::Sprite* spriteOrEmpty(const std::string& file) {
  engine::Sprite* sprite = engine::Sprite::create(file);
  return sprite ? sprite : engine::Sprite::create();
}

}  // namespace

std::string fieldBgPicture(int maximumActionId) {
  return "home/field/field_bg_" + std::to_string(maximumActionId) + ".png";
}

// Several stages share a footer: ids up to 6 use picture 1, 7 to 10 use picture 2, and 11 or more
// use picture 3.
std::string fieldBgFooterPicture(int maximumActionId) {
  const int n = maximumActionId <= 6 ? 1 : (maximumActionId <= 10 ? 2 : 3);
  return "home/field/field_bg_footer_" + std::to_string(n) + ".png";
}

// Builds the footer first, then the field, then the bubble, so later nodes lie over earlier ones.
// Field and heroine each have two nodes: a picture sprite, and a menu item that shows it and takes
// the taps. The heroine's menu is a child of the field item, so her positions are in the field's
// coordinates, not the window's.
void HomeScene::createField() {
  const engine::Size win = engine::Director::getInstance().getVisibleSize();
  const int maximumActionId = ValueManager::getMaximumActionID();

  homeState.fieldBgFooter = spriteOrEmpty(fieldBgFooterPicture(maximumActionId));
  homeState.fieldBgFooter->setAnchorPoint(engine::Vec2(0.5f, 0));
  homeState.fieldBgFooter->setPosition(win.width / 2, 0);
  addChild(homeState.fieldBgFooter.get());

  // The same sprite is both images, so a press shows no change.
  homeState.fieldBg = spriteOrEmpty(fieldBgPicture(maximumActionId));
  homeState.fieldBgSprite =
      engine::MenuItemSprite::create(homeState.fieldBg.get(), homeState.fieldBg.get(),
                                     [this](engine::Ref* sender) { onClickField(sender); });
  homeState.fieldBgSprite->setAnchorPoint(engine::Vec2(0.5f, 1));
  // The item's size is set by hand, so it stays 320 by 330 even when the picture falls back to an
  // empty sprite.
  homeState.fieldBgSprite->setContentSize(engine::Size(kFieldWidth, kFieldHeight));
  engine::Menu* fieldMenu = engine::Menu::createWithItem(homeState.fieldBgSprite.get());
  fieldMenu->setPosition(win.width / 2, win.height);
  addChild(fieldMenu);

  // Not swallowing: the field item still gets the touch after this handler.
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(false);
  listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
    return onFieldTouchBegan(touch, event);
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, homeState.fieldBg.get());

  homeState.fieldHeroin = spriteOrEmpty(kHeroinStand);
  homeState.fieldHeroinSprite =
      engine::MenuItemSprite::create(homeState.fieldHeroin.get(), homeState.fieldHeroin.get(),
                                     [this](engine::Ref* sender) { onClickHeroine(sender); });
  homeState.fieldHeroinSprite->setAnchorPoint(engine::Vec2(0, 0));
  homeState.fieldHeroinSprite->setPosition(75, 20);
  engine::Menu* heroinMenu = engine::Menu::createWithItem(homeState.fieldHeroinSprite.get());
  heroinMenu->setPosition(50, 0);
  homeState.fieldBgSprite->addChild(heroinMenu);

  homeState.fieldBubble = spriteOrEmpty("home/field/field_bubble.png");
  homeState.fieldBubble->setAnchorPoint(engine::Vec2(0.5f, 1));
  homeState.fieldBubble->setPosition(win.width / 2, win.height - 64);
  homeState.fieldBubble->setOpacity(200);
  addChild(homeState.fieldBubble.get());
  homeState.fieldBubble->setVisible(false);
}

namespace {

constexpr float kPopupY = 210.f;  // in the field picture
constexpr float kPopupRise = 20.f;

// The popup's start in the field: its place, or low enough to rise to just
// under the tutorial bubble, which would hide it.
float popupY(engine::Label* popup) {
  engine::Sprite* bubble = homeState.tutorialBubble.get();
  engine::Node* field = homeState.fieldBgSprite.get();
  if (!bubble || !bubble->isVisible() || !field) return kPopupY;
  const float bubbleBottom = bubble->getNodeToWorldTransform()
                                 .applyToRect(engine::Rect(0, 0, bubble->getContentSize().width,
                                                           bubble->getContentSize().height))
                                 .getMinY();
  // The bubble's lower edge goes through world space into the field's space, where the popup
  // lives. With that edge at 200 and a label 24 high, the start is 200 - 20 - 24 = 156; with the
  // edge at 300 the result would be 256, so the usual 210 wins.
  const float under = homeState.fieldBgSprite->convertToNodeSpace(engine::Vec2(0, bubbleBottom)).y -
                      kPopupRise - popup->getContentSize().height;
  return std::min(kPopupY, under);
}

}  // namespace

bool HomeScene::onFieldTouchBegan(engine::Touch* touch, engine::Event* event) {
  (void)event;
  // Recorded before the early returns, because onClickListPlay reads it even while cleaning is
  // switched off. A touch at y 230 counts as down in the menu, one at 231 does not.
  homeState.isOpenMenu = touch->getLocation().y <= kOpenMenuHeight;
  if (!homeState.CAN_CLEANING) return false;

  const engine::Vec2 view = touch->getLocationInView();
  const engine::Size picture = homeState.fieldBg->getBoundingBox().size;
  if (!engine::Rect(0, 0, picture.width, picture.height).containsPoint(view)) return false;

  AudioManager::playSE(homeState.isPlayMusic, "se/cleaning.mp3");
  if (engine::ParticleSystem* sparkle = engine::ParticleSystem::create("particle.plist")) {
    // The view's y runs down from the top while the picture's runs up from its bottom, so a touch
    // 100 below the top lands at 330 - 100 = 230.
    sparkle->setPosition(view.x, kFieldHeight - view.y);
    sparkle->setAutoRemoveOnFinish(true);
    // A damaged file that emits for good would leave a fountain behind every tap.
    sparkle->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kLongestSparkleSeconds), engine::RemoveSelf::create()}));
    homeState.fieldBg->addChild(sparkle);
  }
  return true;
}

void HomeScene::onClickField(engine::Ref* sender) {
  (void)sender;
  const float w = engine::Director::getInstance().getVisibleSize().width;
  const std::string text =
      L("PLUS") + L("YEN_FRONT") + ValueManager::getStrOneTapMoney() + L("YEN_REAR");
  engine::Label* popup = createLabelOntline(text, 20, 0.5f, 0, w / 2, kPopupY, 0,
                                            engine::Color4B::WHITE, engine::Color4B::BLACK, 2);
  // The label has to be built before popupY is asked, since its height decides how low it must
  // start to stay clear of the tutorial bubble.
  riseAndFade(homeState.fieldBgSprite.get(), popup, w / 2, popupY(popup), 0.3f);

  plusCurrentMoney(ValueManager::getOneTapMoney());

  unsigned long long taps = ValueManager::getValueULongLong("tap_count_key");
  // At the largest value the count stays put instead of wrapping round to 0.
  if (taps != ULLONG_MAX) ++taps;
  ValueManager::setValueULongLong("tap_count_key", taps);
  runTutorialHook(TutorialHook::kClickField);
}

void HomeScene::moveFieldHeroin(float dt) {
  (void)dt;
  if (homeState.isVisibleBubble) return;
  // The target x is a multiple of 10 from 0 to 170, and y is 20, 30, 40 or 50.
  const unsigned int x = 10 * (engine::Random::next32() % 18);
  const unsigned int y = 20 + 10 * (engine::Random::next32() % 4);
  // The new target is compared with the previous one before that is overwritten. Going from 60 to
  // 120 sets the flip and going back clears it; walkFieldHeroin applies it to the picture.
  homeState.isFlipMoveFieldHeroin = x > homeState.currentMoveFieldHeroinWidth;
  homeState.currentMoveFieldHeroinWidth = x;
  // The move takes as long as the last delay in kWalkFrames, which brings back the standing
  // picture. Change the two together, or she slides while standing or steps on the spot.
  homeState.fieldHeroinSprite->runAction(
      engine::MoveTo::create(2.0f, engine::Vec2(static_cast<float>(x), static_cast<float>(y))));
}

void HomeScene::walkFieldHeroin(float dt) {
  (void)dt;
  if (homeState.isVisibleBubble) return;
  engine::Sprite* heroin = homeState.fieldHeroin.get();
  heroin->setFlippedX(homeState.isFlipMoveFieldHeroin);
  heroin->setTexture(kHeroinWalkA);
  for (const WalkFrame& frame : kWalkFrames) {
    const char* picture = frame.picture;
    // These run on the item, so stopAllActions in onClickHeroine cancels the pictures still to
    // come together with the move. The lambda keeps a pointer to a string constant, which outlives
    // the delay.
    homeState.fieldHeroinSprite->runAction(engine::Sequence::create(
        {engine::DelayTime::create(frame.delay),
         engine::CallFunc::create([heroin, picture] { heroin->setTexture(picture); })}));
  }
}

void HomeScene::onClickHeroine(engine::Ref* sender) {
  (void)sender;
  if (!homeState.CAN_CLEANING || homeState.isVisibleBubble) return;
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  homeState.fieldHeroin->setTexture(kHeroinTalk);
  // This must come before the jump, which it would otherwise cancel too. Without it a pending walk
  // frame could replace the talking picture.
  homeState.fieldHeroinSprite->stopAllActions();
  homeState.fieldHeroinSprite->runAction(engine::JumpBy::create(0.1f, engine::Vec2(0, 0), 10, 1));
  homeState.isVisibleBubble = true;
  // The reset runs on the scene rather than on the heroine's item, so stopping her actions cannot
  // cancel it. If it were lost, isVisibleBubble would stay set, and the walk and further taps on
  // her would be ignored.
  runAction(engine::Sequence::create({engine::DelayTime::create(2.5f), engine::CallFunc::create([] {
                                        homeState.fieldBubble->setVisible(false);
                                        homeState.isVisibleBubble = false;
                                        homeState.fieldHeroin->setTexture(kHeroinStand);
                                      })}));
}
