// Every play spot dated once with each outcome it can have, on the real asset
// pack: any picture, sound or text the pack lacks fails it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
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
#include "scenes/play/play_scene.h"
#include "tests/support/game_fixture.h"
#include "tests/support/language_tour.h"
#include "text/localized_string.h"

namespace testing_support {
namespace {

// Runs with the language fixture, once for each language the tour is given.
class PlayTour : public LanguageTour {
 protected:
  // The centre is read before the tap, because the tap may remove the node.
  void tapCentre(engine::Node* node) {
    const engine::Vec2 at = centreOf(node);
    driver().tap(at.x, at.y);
    wait(0.1);
  }
  void openSpot(int id) {
    auto* list = dynamic_cast<engine::ScrollView*>(homeState.viewPlay->getChildren().front());
    // Offset that brings row id into view, at 79 units a row: id 1 gives -1024, id 13 gives -76,
    // and from id 14 on the sum is positive and is held at 0.
    list->setContentOffset(engine::Vec2(0, std::min(0.f, -1024.f + 79.f * (id - 1))));
    tapCentre(list->getContainer()->getChildren().at(id - 1)->getChildren().front());
  }
  // Moves the clock to the next second whose roll gives the outcome.
  void moveToOutcome(int id, bool escaped) {
    // Repeats the roll the date is expected to make: seed with the whole second, take one number
    // modulo 100, escape if it is at least percent. The outcome must be possible: with percent 0
    // no roll is below it and the search for a non-escape would not end.
    const int percent = ValueManager::getEngagedPerPlaySpot(id);
    auto second = static_cast<std::int64_t>(driver().now()) + 1;
    for (;; ++second) {
      srand48(second);
      if ((lrand48() % 100 >= percent) == escaped) break;
    }
    // Landing 0.2 into the second leaves room for the tap to fall within that same second.
    driver().moveWallClock(static_cast<double>(second) + 0.2 - driver().now());
  }
};

TEST_P(PlayTour, EveryOpenSpotDatedWithEachOutcome) {
  store().setBoolForKey("is_not_first_now_key", true);
  store().setBoolForKey("key_is_first_wake_setting_music", true);
  store().setBoolForKey("key_setting_is_play_music", true);
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
  for (int id = 1; id <= ValueManager::kActionCount; ++id) {
    ValueManager::setValueULongLong(ValueManager::keyWithId("action_count_key_", id).c_str(), 1);
  }
  runScene(HomeScene::createScene());
  driver().tap(121, 30);
  wait(0.1);
  ASSERT_NE(homeState.viewPlay, nullptr);

  int dates = 0;
  for (int id = 1; id <= ValueManager::kPlaySpotCount; ++id) {
    for (bool escaped : {true, false}) {
      // A spot with 0 percent can only end in an escape, so its second outcome is left out.
      if (!escaped && ValueManager::getEngagedPerPlaySpot(id) == 0) continue;
      openSpot(id);
      ASSERT_EQ(homeState.selectedPlayId, id);
      // Comes after openSpot, whose wait moves the clock on, and just before the tap that starts
      // the date.
      moveToOutcome(id, escaped);
      ValueManager::setValueULongLong("play_spot_stamina_key", 3);
      tapCentre(homeState.buttonPlay->getChildren().front());
      wait(0.5);
      ASSERT_TRUE(showing<PlayScene>()) << id;
      // The default is the opposite of the expected value, so a key that was not written fails for
      // both outcomes.
      EXPECT_EQ(store().getBoolForKey("play_spot_result_key", !escaped), escaped) << id;
      wait(11.0);
      ASSERT_TRUE(showing<HomeScene>()) << id;
      driver().pressBack();
      wait(0.1);
      ASSERT_EQ(homeState.spriteDetail, nullptr);
      ++dates;
    }
  }
  // One date for each spot plus one more for each spot whose percentage is not 0.
  EXPECT_EQ(dates, 29);
  EXPECT_TRUE(ValueManager::isWentAllPlaySpot());

  expectNothingMissing();
}

ZARNET_TOUR_EVERY_LANGUAGE(PlayTour);

}  // namespace
}  // namespace testing_support
