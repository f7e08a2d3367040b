#include "scenes/story/story_scene.h"

engine::Scene* StoryScene::createScene() {
  return engine::sceneWithLayer(engine::createAutoreleased<StoryScene>());
}

bool StoryScene::init() { return engine::Layer::init(); }
