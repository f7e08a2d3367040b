// Scenes (roots the director runs) and layers (the full-screen node each game
// screen derives from).
#pragma once

#include "engine/events.h"
#include "engine/node.h"

namespace engine {

class Scene : public Node {
 public:
  Scene();
  static Scene* create();
  bool init() override;  // content size = the design resolution
};

// A full-screen node. Screens derive from it and override init() (their build
// step), update() and onKeyReleased().
class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;  // content size = the design resolution
  virtual void onKeyReleased(KeyCode key, Event* event) {
    (void)key;
    (void)event;
  }
};

// Wraps one layer in a new scene, as every screen's createScene() does.
Scene* sceneWithLayer(Layer* layer);

}  // namespace engine
