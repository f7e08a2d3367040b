// The home screen.
#pragma once

#include "engine/scene.h"

class HomeScene : public engine::Layer {
 public:
  static engine::Scene* createScene();
  bool init() override;
  void onApplicationWillEnterForeground();
};
