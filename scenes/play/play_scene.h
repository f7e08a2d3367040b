// The date scene: plays back the outcome the home screen has already decided
// and saved, then pops itself after 10.4 s.
#pragma once

#include "engine/scene.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class PlayScene : public engine::Layer {
 public:
  static engine::Scene* createScene();
  static PlayScene* create();
  bool init() override;
  ~PlayScene() override;

  // Schedules the whole date as independent timed steps on the layer.
  void playEventEffect();
};

// Nodes of the running date scene; none while no date runs.
extern engine::Sprite* playBackground;
extern engine::Sprite* playIllust;
extern engine::Sprite* playChara;
extern engine::Sprite* playCharaSd;
extern engine::Sprite* playBackgroundFailed;
extern engine::Sprite* playBubble;
extern engine::Label* mainLabel1;
extern engine::Label* mainLabel2;
extern engine::Sprite* playFadeCover;
// The heroine who walks along at spot 15.
extern engine::Sprite* playHeroinSd;
