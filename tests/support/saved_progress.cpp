/*
 * Puts the save into a known state before a screen test, with flags written straight to the
 * settings store and counts, ranks and level set through ValueManager. Neither function clears the
 * store first: returningPlayer after clearEveryAchievement does not write the tap count or the
 * spot flags back.
 */
#include "tests/support/saved_progress.h"

#include "engine/settings.h"
#include "game/value_manager.h"

namespace testing_support {

void returningPlayer() {
  auto& store = engine::Settings::getInstance();
  store.setBoolForKey("key_setting_is_play_music", true);
  store.setBoolForKey("key_is_first_wake_setting_music", true);
  store.setBoolForKey("is_not_first_now_key", true);
  // Action ids start at 1, so the loop includes kActionCount itself.
  for (int id = 1; id <= ValueManager::kActionCount; ++id) {
    ValueManager::setActionCount(id, 0);
    ValueManager::setActionRank(id, 1);
  }
  ValueManager::setLevel(1);
}

void clearEveryAchievement() {
  auto& store = engine::Settings::getInstance();
  store.setStringForKey("tap_count_key", "10000");
  ValueManager::setLevel(50000);
  for (int id = 1; id <= ValueManager::kActionCount; ++id) {
    ValueManager::setActionCount(id, 100);
    ValueManager::setActionRank(id, 4);
  }
  // Engaging and escaping have keys of their own, apart from the visited flags set for every spot
  // below.
  for (char const* flag :
       {"engaged_play_spot_3_key", "engaged_play_spot_13_key", "escaped_play_spot_4_key",
        "escaped_play_spot_8_key", "escaped_play_spot_10_key"}) {
    store.setBoolForKey(flag, true);
  }
  for (int spot = 1; spot <= ValueManager::kPlaySpotCount; ++spot) {
    // The key string is a temporary that lives until the call ends, so its c_str() must not be
    // kept.
    store.setBoolForKey(ValueManager::keyWithId("is_went_play_spot_key_", spot).c_str(), true);
  }
}

}  // namespace testing_support
