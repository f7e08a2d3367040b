// A new player's first start on the real asset pack: the opening, the whole
// tutorial through the real menus, then every item dialog opened and closed.
// Any picture, sound or text the pack lacks fails it.
#include <gtest/gtest.h>

#include <string>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/story/story_scene.h"
#include "scenes/title/title_scene.h"
#include "tests/support/action_rows.h"
#include "tests/support/game_fixture.h"
#include "tests/support/language_tour.h"
#include "text/localized_string.h"

namespace testing_support {
namespace {

class ItemsTour : public LanguageTour {
 protected:
  // One frame, looked at like every wait: each step of the tutorial is seen.
  void tap(engine::Vec2 at) {
    driver().tap(at.x, at.y);
    wait(1.0 / 60);
  }
  void proceed(int times) {
    for (int n = 0; n < times; ++n) tap(engine::Vec2(268, 409));
  }
};

TEST_P(ItemsTour, TheFirstStartRunsTheTutorialThenEveryItemDialog) {
  runScene(TitleScene::createScene());
  wait(1.5);
  for (int text = 1; text <= 11; ++text) {
    tap(engine::Vec2(160, 300));
    wait(1.8);
  }
  wait(2.5);
  ASSERT_TRUE(showing<StoryScene>());
  for (int page = 2; page <= 27; ++page) tap(engine::Vec2(160, 40));
  wait(3.5);
  ASSERT_TRUE(showing<HomeScene>());
  ASSERT_EQ(homeState.tutorialId, 2);

  proceed(4);
  for (int n = 0; n < 15; ++n) tap(engine::Vec2(60, 450));  // under the bubble
  proceed(2);
  tap(engine::Vec2(43, 30));  // actions
  tap(actionRowCentre(1));
  ValueManager::setValueULongLong("current_money_key", 100);
  tap(engine::Vec2(256, 111));  // buy: chapter 1 plays and pops
  wait(1.2);
  for (int page = 0; page < 15; ++page) tap(engine::Vec2(160, 40));
  wait(9.0);
  ASSERT_TRUE(showing<HomeScene>());
  wait(1.2);                   // the menu and the dialog again, the arrow over its close button
  tap(engine::Vec2(64, 111));  // close the action dialog
  ASSERT_EQ(homeState.tutorialId, 10);
  proceed(7);
  tap(engine::Vec2(43, 265));  // close the actions menu
  tap(engine::Vec2(121, 30));  // dates
  auto* list = dynamic_cast<engine::ScrollView*>(homeState.viewPlay->getChildren().front());
  tap(centreOf(list->getContainer()->getChildren().at(0)->getChildren().front()));
  tap(engine::Vec2(84, 111));  // close the play dialog
  ASSERT_EQ(homeState.tutorialId, 18);
  proceed(9);
  ASSERT_EQ(homeState.tutorialId, 27);
  tap(engine::Vec2(121, 265));  // close the dates menu
  tap(engine::Vec2(290, 194));  // Of
  tap(engine::Vec2(216, 299));  // use
  ASSERT_EQ(homeState.tutorialId, 28);
  tap(engine::Vec2(104, 299));
  ASSERT_EQ(homeState.spriteDetail, nullptr);

  ValueManager::setPlusTgCount(1);
  tap(engine::Vec2(290, 150));  // Tg
  ASSERT_NE(homeState.spriteDetail, nullptr);
  tap(engine::Vec2(216, 299));  // use: the dialog closes
  ASSERT_EQ(homeState.spriteDetail, nullptr);
  tap(engine::Vec2(290, 150));  // during the boost: only its close button
  tap(engine::Vec2(160, 299));
  ASSERT_EQ(homeState.spriteDetail, nullptr);
  wait(21.0);

  store().setBoolForKey("key_is_loaded_play_movie_ad", true);
  driver().stepFrames(2);
  tap(engine::Vec2(30, 157));  // movie
  ASSERT_NE(homeState.spriteDetail, nullptr);
  tap(engine::Vec2(206, 289));  // watch
  store().setBoolForKey("key_is_get_coin_movie_ad", true);
  store().setBoolForKey("key_is_loaded_play_movie_ad", false);
  driver().stepFrames(2);
  ASSERT_EQ(homeState.spriteDetail, nullptr);
  EXPECT_EQ(ValueManager::getTgCount(), 1u);

  tap(engine::Vec2(290, 194));  // Of, none left
  ASSERT_NE(homeState.spriteDetail, nullptr);
  auto* home = dynamic_cast<HomeScene*>(
      engine::Director::getInstance().getRunningScene()->getChildren().front());
  ASSERT_NE(home, nullptr);
  home->openDetailReview();
  tap(engine::Vec2(114, 289));  // close the prompt
  driver().pressBack();
  ASSERT_EQ(homeState.spriteDetail, nullptr);

  expectNothingMissing();
}

ZARNET_TOUR_EVERY_LANGUAGE(ItemsTour);

}  // namespace
}  // namespace testing_support
