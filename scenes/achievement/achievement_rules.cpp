// The screen's names for the achievement rules, which live with the game.
#include "game/achievement_rules.h"

#include "game/value_manager.h"
#include "scenes/achievement/achievement_scene.h"

bool AchievementScene::isClearedArchive(int id) { return achievement_rules::isCleared(id); }

bool AchievementScene::isUnlockedArchive(int id) { return achievement_rules::isUnlocked(id); }

bool AchievementScene::isGotRewardArchive(int id) {
  // Reads the flag that getLevel saves when the reward is paid. The id is not range checked here;
  // it just becomes part of the key.
  return ValueManager::getValueBool(ValueManager::keyWithId("is_get_achievement_key_", id).c_str());
}
