/*
 * These free functions assemble a tab screen on a layer the caller passes in, and they keep no
 * state between calls. The background, the list and the key listener attach themselves to that
 * layer, while the back caption is returned without a parent. The background has to be added
 * before the list, or it would cover the rows. Leaving removes the listeners first and only then
 * queues the scene change.
 */
#include "scenes/home/tab_screen.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "platform/audio_manager.h"
#include "scenes/home/home_scene.h"
#include "text/localized_string.h"

namespace tab_screen {

void addBackground(engine::Layer* screen) {
  const engine::Size win = engine::Director::getInstance().getVisibleSize();
  engine::Sprite* bg = engine::Sprite::create("common/bg.png");
  // A missing picture gives null here; the empty sprite keeps the calls below valid.
  if (!bg) bg = engine::Sprite::create();
  bg->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  bg->setPosition(win.width / 2, win.height / 2);
  screen->addChild(bg);
}

engine::ScrollView* addList(engine::Layer* screen, engine::ScrollViewDelegate* delegate,
                            float contentHeight) {
  const engine::Size win = engine::Director::getInstance().getVisibleSize();
  engine::ScrollView* list = engine::ScrollView::create(win);
  screen->addChild(list);
  list->setDirection(engine::ScrollView::Direction::VERTICAL);
  list->setAnchorPoint(engine::Vec2(0, 0));
  list->setContentSize(engine::Size(win.width, contentHeight));
  list->setViewSize(win);
  list->setBounceable(true);
  list->setDelegate(delegate);
  // The offset places the content's bottom edge relative to the window's, so this value lines up
  // the two tops. Content 900 high in a 480 window gets -420; content only 300 high gets +180 and
  // still hangs from the top.
  list->setContentOffset(engine::Vec2(0, -(contentHeight - win.height)), false);
  return list;
}

void listenForKeys(engine::Layer* screen) {
  auto* listener = engine::EventListenerKeyboard::create();
  // The lambda holds the bare screen pointer, so the listener must not outlive the screen.
  listener->onKeyReleased = [screen](engine::KeyCode key, engine::Event* event) {
    screen->onKeyReleased(key, event);
  };
  screen->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, screen);
}

engine::Label* createBackCaption() {
  const float w = engine::Director::getInstance().getVisibleSize().width;
  engine::Label* caption = engine::Label::createWithSystemFont(
      LocalizedString("BUTTON_BACK", ""), ValueManager::getSystemFont(), 11, engine::Size(),
      engine::TextHAlignment::CENTER);
  caption->setAnchorPoint(engine::Vec2(0.5f, 0));
  caption->setPosition(w - 43, 13);
  caption->setTextColor(engine::Color4B::WHITE);
  caption->enableOutline(engine::Color4B{81, 81, 81, 0}, 2);
  return caption;
}

void leaveForNewHome(engine::Layer* screen) {
  AudioManager::playSE("se/cancel.mp3");
  // Done before the switch is queued, so a second tap cannot start another one.
  screen->getEventDispatcher()->removeAllEventListeners();
  screen->runAction(
      engine::Sequence::create({engine::DelayTime::create(0), engine::CallFunc::create([] {
                                  // The new home is built before the purge, so its nodes already
                                  // hold their pictures when the caches are cleared.
                                  engine::Scene* home = HomeScene::createScene();
                                  auto& director = engine::Director::getInstance();
                                  director.purgeCachedData();
                                  director.replaceScene(home, 0.4f);
                                })}));
}

}  // namespace tab_screen
