// A player's road through the actions menu on the real asset pack: scroll the
// list, buy the first copy of every action (each chapter plays and pops), rank
// one up. Any picture, sound or text the pack lacks fails it.
#include <gtest/gtest.h>

#include <string>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/story/story_scene.h"
#include "tests/support/action_rows.h"
#include "tests/support/game_fixture.h"
#include "tests/support/language_tour.h"
#include "text/localized_string.h"

namespace testing_support {
namespace {

class ActionsTour : public LanguageTour {};

TEST_P(ActionsTour, BuysEveryActionAndRanksOneUp) {
  store().setBoolForKey("is_not_first_now_key", true);
  ValueManager::setValueULongLong("current_money_key", 1'000'000'000'000'000ULL);
  ValueManager::setValueULongLong("hero_level_key", 3);
  runScene(HomeScene::createScene());

  tapAndStep(43, 30);  // the actions tab
  ASSERT_NE(homeState.viewAction, nullptr);
  for (int id = 1; id <= 14; ++id) {
    scrollToActionRow(driver(), id);
    const engine::Vec2 row = actionRowCentre(id);
    tapAndStep(row.x, row.y);
    ASSERT_EQ(homeState.selectedActionId, id);
    tapAndStep(256, 111);  // buy
    wait(1.2);
    ASSERT_TRUE(showing<StoryScene>()) << id;
    for (int page = 0; page < 80 && showing<StoryScene>(); ++page) {
      tapAndStep(160, 40);
      if (page > 20) wait(0.5);
    }
    ASSERT_FALSE(showing<StoryScene>()) << id;
    wait(1.2);
    ASSERT_NE(homeState.spriteDetail, nullptr) << id;
    ASSERT_EQ(ValueManager::getActionCount(id), 1u) << id;
    // The review prompt, where there is one, then the dialog.
    for (int back = 0; back < 3 && homeState.spriteDetail; ++back) {
      driver().pressBack();
      driver().stepFrames(1);
    }
    ASSERT_NE(homeState.viewAction, nullptr) << id;
  }

  scrollToActionRow(driver(), 1);
  const engine::Vec2 row = actionRowCentre(1);
  tapAndStep(row.x, row.y);
  tapAndStep(160, 111);  // rank up
  ASSERT_NE(homeState.spriteDetailRankup, nullptr);
  tapAndStep(216, 300);  // do it
  EXPECT_EQ(ValueManager::getActionRank(1), 2);
  wait(0.5);
  driver().pressBack();
  driver().pressBack();
  driver().pressBack();
  EXPECT_EQ(homeState.viewAction, nullptr);

  expectNothingMissing();
}

ZARNET_TOUR_EVERY_LANGUAGE(ActionsTour);

}  // namespace
}  // namespace testing_support
