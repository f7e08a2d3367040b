// The date scene: plays back the outcome the home screen has already decided
// and saved, then pops itself after 10.4 s.
#pragma once

#include "engine/node.h"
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

// Nodes of the latest date scene; none once it is gone.
extern engine::NodeRef<engine::Sprite> playBackground;
extern engine::NodeRef<engine::Sprite> playIllust;
extern engine::NodeRef<engine::Sprite> playChara;
extern engine::NodeRef<engine::Sprite> playCharaSd;
extern engine::NodeRef<engine::Sprite> playBackgroundFailed;
extern engine::NodeRef<engine::Sprite> playBubble;
extern engine::NodeRef<engine::Label> mainLabel1;
extern engine::NodeRef<engine::Label> mainLabel2;
extern engine::NodeRef<engine::Sprite> playFadeCover;
// The heroine who walks along at spot 15.
extern engine::NodeRef<engine::Sprite> playHeroinSd;
