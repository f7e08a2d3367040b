/*
 * Gives the screens opened from the home tabs their back caption and their way back to a newly
 * built home screen. Leaving plays the sound and cuts off input first, then builds and swaps the
 * scene from a queued action.
 */
#include "scenes/home/home_return.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "game/value_manager.h"
#include "platform/audio_manager.h"
#include "scenes/home/home_scene.h"
#include "text/localized_string.h"

namespace home_return {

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
  // Must come before the new home exists, because its init registers a key listener that this call
  // would strip as well.
  screen->getEventDispatcher()->removeAllEventListeners();
  screen->runAction(
      engine::Sequence::create({engine::DelayTime::create(0), engine::CallFunc::create([] {
                                  // Built before the purge, so pictures the new home already uses
                                  // are not dropped from the cache.
                                  engine::Scene* home = HomeScene::createScene();
                                  auto& director = engine::Director::getInstance();
                                  director.purgeCachedData();
                                  director.replaceScene(home, 0.4f);
                                })}));
}

}  // namespace home_return
