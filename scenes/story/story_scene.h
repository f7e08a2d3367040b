// The story player.
#pragma once

#include "engine/scene.h"

class StoryScene : public engine::Layer {
 public:
  static engine::Scene* createScene();
  bool init() override;
};
