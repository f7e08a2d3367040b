// Node pointers of the achievement screen shared by its files; rebuilt by
// every opening of the screen and owned by its node tree.
#pragma once

#include "game/value_manager.h"

namespace engine {
class ScrollView;
class Sprite;
}  // namespace engine

struct AchievementState {
  engine::ScrollView* scrollView = nullptr;
  // Index id - 1.
  engine::Sprite* listBackground[ValueManager::kAchievementCount] = {};
  engine::Sprite* clearedAchievementButton[ValueManager::kAchievementCount] = {};
  int clearedArchiveCount = 0;  // rows built this pass that are unlocked and cleared
};

extern AchievementState achievementState;
