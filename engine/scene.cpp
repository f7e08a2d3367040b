/*
 * Sizes scenes and layers to the design resolution when they initialise, and wraps a layer in a
 * fresh scene for the director to run.
 */
#include "engine/scene.h"

#include "engine/director.h"

namespace engine {

namespace {
Size designSize() {
  Director& director = Director::getInstance();
  Size size = director.getDesignResolutionSize();
  // A zero or negative side counts as unset, so the visible size stands in.
  if (size.width <= 0.f || size.height <= 0.f) size = director.getVisibleSize();
  return size;
}
}  // namespace

Scene::Scene() { isScene_ = true; }

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
  setContentSize(designSize());
  return true;
}

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
  setContentSize(designSize());
  return true;
}

Scene* sceneWithLayer(Layer* layer) {
  Scene* scene = Scene::create();
  if (layer) scene->addChild(layer);
  return scene;
}

}  // namespace engine
