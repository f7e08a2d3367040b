// Nodes of the achievement screen shared by its files; rebuilt by every
// opening of the screen, owned by its node tree and named weakly.
#pragma once

#include "engine/node.h"
#include "game/value_manager.h"

namespace engine {
class ScrollView;
class Sprite;
}  // namespace engine

struct AchievementState {
  engine::NodeRef<engine::ScrollView> scrollView;
  // Index id - 1.
  engine::NodeRef<engine::Sprite> listBackground[ValueManager::kAchievementCount];
  engine::NodeRef<engine::Sprite> clearedAchievementButton[ValueManager::kAchievementCount];
  int clearedArchiveCount = 0;  // rows built this pass that are unlocked and cleared
};

extern AchievementState achievementState;
