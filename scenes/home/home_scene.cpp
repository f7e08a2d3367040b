#include "scenes/home/home_scene.h"

engine::Scene* HomeScene::createScene() {
  return engine::sceneWithLayer(engine::createAutoreleased<HomeScene>());
}

bool HomeScene::init() { return engine::Layer::init(); }

void HomeScene::onApplicationWillEnterForeground() {}
