/*
 * Builds a modal alert out of plain sprites and labels and puts it on the running scene. A dimming
 * sprite the size of the screen is the root; the panel with title, message and OK button hangs
 * below it, and the touch and key listeners are tied to it. Both ways out, the button and the back
 * key, remove that root and with it the whole alert. The function returns at once without waiting
 * for the answer, and does nothing when no scene is running.
 */
#include <algorithm>

#include "desktop/window_mode.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/sprite.h"

namespace desktop {

namespace {

// Above everything the game draws.
constexpr float kOverlayZ = 100000.f;

// Makes a plain coloured rectangle. The global z is set on the piece itself, as on the labels, the
// button and the menu, so that all of the alert is lifted above the game.
engine::Sprite* solid(float w, float h, engine::Color3B color, std::uint8_t opacity) {
  engine::Sprite* s = engine::Sprite::create();
  s->setTextureRect(engine::Rect(0, 0, w, h));
  s->setContentSize(engine::Size(w, h));
  s->setColor(color);
  s->setOpacity(opacity);
  s->setGlobalZOrder(kOverlayZ);
  return s;
}

// The height of 0 leaves the height to the wrapped text; showAlertOverlay reads it back to size
// the panel.
engine::Label* text(const std::string& s, float size, float width) {
  engine::Label* l = engine::Label::createWithSystemFont(s, "", size, engine::Size(width, 0),
                                                         engine::TextHAlignment::CENTER);
  l->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  l->setGlobalZOrder(kOverlayZ);
  return l;
}

}  // namespace

void showAlertOverlay(const std::string& message, const std::string& title) {
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  if (!scene) return;
  const engine::Size size = engine::Director::getInstance().getVisibleSize();

  engine::Node* overlay = solid(size.width, size.height, engine::Color3B::BLACK, 140);
  // With the anchor in the corner and the position left at the origin, the sprite covers the
  // screen from its lower left.
  overlay->setAnchorPoint(engine::Vec2(0, 0));
  overlay->setName("alert_overlay");

  // Swallows every touch outside the OK button while the alert is up.
  auto* blocker = engine::EventListenerTouchOneByOne::create();
  blocker->setSwallowTouches(true);
  // Returning true claims the touch, which is what makes swallowing take effect.
  blocker->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  overlay->getEventDispatcher()->addEventListenerWithSceneGraphPriority(blocker, overlay);

  // Like a phone's dialog, the back key closes the alert and goes no further:
  // the home screen would quit on it.
  auto* backKey = engine::EventListenerKeyboard::create();
  // The press is only stopped; closing waits for the release. If the press removed the overlay,
  // its listener would be gone and the release would reach the screen behind.
  backKey->onKeyPressed = [](engine::KeyCode key, engine::Event* event) {
    if (key == engine::KeyCode::BACK) event->stopPropagation();
  };
  backKey->onKeyReleased = [overlay](engine::KeyCode key, engine::Event* event) {
    if (key != engine::KeyCode::BACK) return;
    event->stopPropagation();
    overlay->removeFromParent();
  };
  overlay->getEventDispatcher()->addEventListenerWithSceneGraphPriority(backKey, overlay);

  // The panel grows with the message; the OK button keeps to its bottom.
  const float panelW = 260.f, buttonSpace = 56.f, titleSpace = title.empty() ? 16.f : 44.f;
  engine::Label* m = text(message, 12, panelW - 24);
  m->setTextColor(engine::Color4B{40, 40, 40, 255});
  // A titled message 40 high needs 164 and gets the minimum of 180; one 200 high gets 324. The
  // screen limit is applied last and wins, which gives at most 548 on a screen 568 high.
  const float panelH =
      std::min(size.height - 20.f,
               std::max(180.f, m->getContentSize().height + buttonSpace + titleSpace + 24.f));
  engine::Sprite* panel = solid(panelW, panelH, engine::Color3B{245, 245, 245}, 255);
  panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  panel->setPosition(size.width / 2, size.height / 2);
  overlay->addChild(panel);

  if (!title.empty()) {
    engine::Label* t = text(title, 15, panelW - 20);
    t->setTextColor(engine::Color4B{20, 20, 20, 255});
    t->setPosition(panelW / 2, panelH - 24);
    panel->addChild(t);
  }
  // Centres the message between the button strip and the title. A titled panel 180 high puts it at
  // 56 + 80 / 2 = 96.
  m->setPosition(panelW / 2, buttonSpace + (panelH - buttonSpace - titleSpace) / 2);
  panel->addChild(m);

  engine::Sprite* normal = solid(90, 32, engine::Color3B{60, 110, 200}, 255);
  engine::Sprite* pressed = solid(90, 32, engine::Color3B{40, 80, 160}, 255);
  engine::MenuItemSprite* ok = engine::MenuItemSprite::create(normal, pressed);
  ok->setContentSize(engine::Size(90, 32));
  ok->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // 28 is half of buttonSpace, so the button sits in the middle of its strip; change the two
  // together.
  ok->setPosition(panelW / 2, 28);
  ok->setGlobalZOrder(kOverlayZ);
  engine::Label* okText = text("OK", 14, 0);
  // Half of the button's 90 by 32, which centres the caption.
  okText->setPosition(45, 16);
  ok->addChild(okText);
  // The raw pointer is valid here because the button lives in the overlay's own tree.
  ok->setCallback([overlay](engine::Ref*) { overlay->removeFromParent(); });

  engine::Menu* menu = engine::Menu::createWithItem(ok);
  menu->setGlobalZOrder(kOverlayZ);
  panel->addChild(menu);

  // Attached last, so the scene receives a finished alert.
  scene->addChild(overlay);
}

}  // namespace desktop
