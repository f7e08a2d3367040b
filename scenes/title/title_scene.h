// The title screen: the opening picture and its eleven texts, stepped through
// by tapping, then a music fade-out and the opening chapter of the story.
#pragma once

#include "engine/scene.h"

class TitleScene : public engine::Layer {
 public:
  static engine::Scene* createScene();
  static TitleScene* create();
  bool init() override;

  void showFirstText();
  void proceedOpening();
  void toStoryScene();
};
