// The title screen and the opening texts.
#pragma once

#include "engine/scene.h"

class TitleScene : public engine::Layer {
 public:
  static engine::Scene* createScene();
  bool init() override;
};
