// The history and achievement screens on the real asset pack: opened from the
// home tabs, the list scrolled to its end, a claim, every unlocked chapter
// replayed. Any picture, sound or text the pack lacks fails it.
#include <gtest/gtest.h>

#include <string>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "game/value_manager.h"
#include "scenes/achievement/achievement_scene.h"
#include "scenes/history/history_scene.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/story/story_scene.h"
#include "tests/support/game_fixture.h"
#include "tests/support/language_tour.h"
#include "text/localized_string.h"

namespace testing_support {
namespace {

class ArchiveTour : public LanguageTour {
 protected:
  engine::ScrollView* historyList() {
    engine::Node* layer = engine::Director::getInstance().getRunningScene()->getChildren().front();
    for (engine::Node* child : layer->getChildren()) {
      if (auto* view = dynamic_cast<engine::ScrollView*>(child)) return view;
    }
    return nullptr;
  }
  // A player some way in: chapters 1-6 seen, the first tap achievements
  // cleared, the all-achievements flag set so chapter 15 opens.
  void seasonedPlayer() {
    store().setBoolForKey("is_not_first_now_key", true);
    store().setBoolForKey("key_is_first_wake_setting_music", true);
    store().setBoolForKey("key_setting_is_play_music", true);
    store().setBoolForKey("is_get_all_achievement_key", true);
    store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
    ValueManager::setValueULongLong("play_spot_stamina_key", 3);
    ValueManager::setValueULongLong("tap_count_key", 5000);
    ValueManager::setValueULongLong("current_money_key", 1000);
    for (int id = 1; id <= ValueManager::kActionCount; ++id) {
      ValueManager::setValueULongLong(ValueManager::keyWithId("action_count_key_", id).c_str(),
                                      id <= 6 ? 3 : 0);
    }
  }
};

TEST_P(ArchiveTour, HistoryAndAchievementScreensFindTheirPicturesSoundsAndTexts) {
  seasonedPlayer();
  runScene(HomeScene::createScene());
  ASSERT_TRUE(showing<HomeScene>());

  tapAndWait(320 - 121, 35, 0.6);  // achievement tab
  ASSERT_TRUE(showing<AchievementScene>());
  for (int drag = 0; drag < 12; ++drag) driver().drag(160, 100, 160, 540, 0.2);
  wait(2.0);
  EXPECT_TRUE(driver().hasText(LocalizedString("CANT_DO_ACHIVEMENT", "")));
  for (int drag = 0; drag < 12; ++drag) driver().drag(160, 500, 160, 60, 0.2);
  wait(2.0);
  const unsigned long long level = ValueManager::getLevel();
  tapAndWait(300 - 44, 4478 - 86 - 21 - (4466 - 568), 0.5);  // row 1's reward
  EXPECT_EQ(ValueManager::getLevel(), level + 50);
  tapAndWait(320 - 43, 30, 0.6);  // back
  ASSERT_TRUE(showing<HomeScene>());

  tapAndWait(320 - 43, 35, 0.6);  // history tab
  ASSERT_TRUE(showing<HistoryScene>());
  for (int chapter : {0, 1, 2, 3, 4, 5, 6, 15}) {
    engine::ScrollView* list = historyList();
    ASSERT_NE(list, nullptr);
    // Scroll the chapter up into view, as a player would.
    const float buttonMiddle = 1486.f - 86.f * static_cast<float>(chapter) - 40.f;
    for (int drag = 0; drag < 10 && buttonMiddle + list->getContentOffset().y < 80; ++drag) {
      driver().drag(160, 150, 160, 350, 0.5);
      wait(1.5);
    }
    tapAndWait(160, buttonMiddle + list->getContentOffset().y, 1.2);
    ASSERT_TRUE(showing<StoryScene>()) << chapter;
    for (int tap = 0; tap < 60 && showing<StoryScene>(); ++tap) tapAndWait(160, 40, 0.5);
    wait(1.0);
    ASSERT_TRUE(showing<HistoryScene>()) << chapter;
  }
  driver().pressBack();
  wait(0.6);
  ASSERT_TRUE(showing<HomeScene>());

  expectNothingMissing();
}

ZARNET_TOUR_EVERY_LANGUAGE(ArchiveTour);

}  // namespace
}  // namespace testing_support
