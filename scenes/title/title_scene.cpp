#include "scenes/title/title_scene.h"

engine::Scene* TitleScene::createScene() {
  return engine::sceneWithLayer(engine::createAutoreleased<TitleScene>());
}

bool TitleScene::init() { return engine::Layer::init(); }
