/*
 * Builds message boxes from engine nodes and lays them over the running scene. Small helpers make
 * the parts and give them the shared global z-order kZ, while a full-screen layer beneath them
 * takes the touches and the back key. An alert is measured and put together first, then attached
 * to the scene in one step; it closes by removing that layer, which takes the panel and button
 * along.
 */
#include <algorithm>

#include "desktop/overlay_parts.h"
#include "desktop/window_mode.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/scene.h"
#include "game/value_manager.h"

namespace desktop {

namespace overlay {

engine::Sprite* solid(float w, float h, engine::Color3B color, std::uint8_t opacity) {
  engine::Sprite* s = engine::Sprite::create();
  s->setTextureRect(engine::Rect(0, 0, w, h));
  s->setContentSize(engine::Size(w, h));
  s->setColor(color);
  s->setOpacity(opacity);
  s->setGlobalZOrder(kZ);
  return s;
}

// Height 0 leaves the label as tall as its wrapped lines, which showAlertOverlay() needs to size
// its panel. button() passes width 0 too, as a caption has no width to wrap to.
engine::Label* text(const std::string& s, float size, float width) {
  // The game's own font from the pack: the host's boxes may show before the
  // game has set its default font (a save another copy holds).
  engine::Label* l =
      engine::Label::createWithSystemFont(s, ValueManager::getSystemFont(), size,
                                          engine::Size(width, 0), engine::TextHAlignment::CENTER);
  l->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  l->setGlobalZOrder(kZ);
  return l;
}

engine::Sprite* blockingLayer(const char* name, std::uint8_t dim, bool closesOnBack) {
  const engine::Size size = engine::Director::getInstance().getVisibleSize();
  engine::Sprite* layer = solid(size.width, size.height, engine::Color3B::BLACK, dim);
  // Anchored at its corner with no position set, the layer covers the visible size from the
  // origin.
  layer->setAnchorPoint(engine::Vec2(0, 0));
  layer->setName(name);

  auto* blocker = engine::EventListenerTouchOneByOne::create();
  blocker->setSwallowTouches(true);
  // Returning true claims the touch. Without the claim there would be nothing to swallow, and the
  // nodes beneath would react.
  blocker->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(blocker, layer);

  // Like a phone's dialog, the back key stops here: the home screen would quit on it.
  auto* backKey = engine::EventListenerKeyboard::create();
  backKey->onKeyPressed = [](engine::KeyCode key, engine::Event* event) {
    if (key == engine::KeyCode::BACK) event->stopPropagation();
  };
  // The layer closes on release and not on press; otherwise the release would arrive with the
  // layer gone and reach the home screen. With closesOnBack false the key is still stopped, but
  // the box stays.
  backKey->onKeyReleased = [layer, closesOnBack](engine::KeyCode key, engine::Event* event) {
    if (key != engine::KeyCode::BACK) return;
    event->stopPropagation();
    // Comes last because removal can free the layer together with this listener, so nothing
    // captured may be used after it.
    if (closesOnBack) layer->removeFromParent();
  };
  layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(backKey, layer);
  return layer;
}

engine::Menu* button(const std::string& caption, float x, float y,
                     std::function<void(engine::Ref*)> onPress) {
  engine::Sprite* normal = solid(90, 32, engine::Color3B{60, 110, 200}, 255);
  engine::Sprite* pressed = solid(90, 32, engine::Color3B{40, 80, 160}, 255);
  engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, pressed);
  item->setContentSize(engine::Size(90, 32));
  item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  item->setPosition(x, y);
  item->setGlobalZOrder(kZ);
  engine::Label* label = text(caption, 14, 0);
  // Half of 90 x 32, the middle of the item.
  label->setPosition(45, 16);
  item->addChild(label);
  item->setCallback(std::move(onPress));
  engine::Menu* menu = engine::Menu::createWithItem(item);
  menu->setGlobalZOrder(kZ);
  return menu;
}

}  // namespace overlay

void showAlertOverlay(const std::string& message, const std::string& title) {
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  // With no running scene there is nothing to attach to, and the message is dropped.
  if (!scene) return;
  const engine::Size size = engine::Director::getInstance().getVisibleSize();
  engine::Sprite* layer = overlay::blockingLayer("alert_overlay", 140, true);

  // The panel grows with the message; the OK button keeps to its bottom.
  const float panelW = 260.f, buttonSpace = 56.f, titleSpace = title.empty() ? 16.f : 44.f;
  engine::Label* m = overlay::text(message, 12, panelW - 24);
  m->setTextColor(engine::Color4B{40, 40, 40, 255});
  // At least 180 high and at most 20 less than the screen. A titled message 150 high needs 150 +
  // 56 + 44 + 24 = 274. The label must exist by now, since its wrapped height goes into the sum.
  const float panelH =
      std::min(size.height - 20.f,
               std::max(180.f, m->getContentSize().height + buttonSpace + titleSpace + 24.f));
  engine::Sprite* panel = overlay::solid(panelW, panelH, engine::Color3B{245, 245, 245}, 255);
  panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  panel->setPosition(size.width / 2, size.height / 2);
  layer->addChild(panel);

  if (!title.empty()) {
    engine::Label* t = overlay::text(title, 15, panelW - 20);
    t->setTextColor(engine::Color4B{20, 20, 20, 255});
    t->setPosition(panelW / 2, panelH - 24);
    panel->addChild(t);
  }
  // The middle of the space between button and title: in a titled panel 274 high, 56 + (274 - 56 -
  // 44) / 2 = 143.
  m->setPosition(panelW / 2, buttonSpace + (panelH - buttonSpace - titleSpace) / 2);
  panel->addChild(m);
  // The callback can hold the bare layer pointer because the button belongs to that layer and goes
  // with it.
  panel->addChild(
      overlay::button("OK", panelW / 2, 28, [layer](engine::Ref*) { layer->removeFromParent(); }));

  scene->addChild(layer);
}

}  // namespace desktop
