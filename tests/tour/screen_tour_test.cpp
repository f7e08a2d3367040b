// A player's tour through every screen that exists, on the real asset pack, in
// every language the game can pick: any picture, sound or text the game asks
// for and the pack lacks fails it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/scene.h"
#include "scenes/home/home_scene.h"
#include "scenes/story/story_scene.h"
#include "scenes/title/title_scene.h"
#include "tests/support/game_fixture.h"
#include "tests/support/language_tour.h"
#include "text/localized_string.h"

namespace testing_support {
namespace {

class ScreenTour : public LanguageTour {
 protected:
  // Taps the story bubble until the chapter has left (bounded).
  void readChapterToTheEnd() {
    for (int tap = 0; tap < 60 && showing<StoryScene>(); ++tap) {
      tapAndStep(160, 40);
      if (tap > 10) wait(0.5);
    }
    wait(12.0);
  }
};

TEST_P(ScreenTour, EveryScreenFindsItsPicturesSoundsAndTexts) {
  runScene(TitleScene::createScene());
  wait(1.5);
  for (int text = 1; text <= 11; ++text) {
    tapAndStep(160, 300);
    wait(1.8);
  }
  wait(2.5);
  ASSERT_TRUE(showing<StoryScene>());
  for (int page = 2; page <= 27; ++page) tapAndStep(160, 40);
  wait(3.5);
  ASSERT_TRUE(showing<HomeScene>());

  for (int tap = 0; tap < 5; ++tap) tapAndStep(60, 450);
  wait(6.0);

  for (int chapter = 1; chapter <= 15; ++chapter) {
    store().setIntegerForKey("for_story_action_id_key", chapter);
    store().setBoolForKey("is_first_show_story_key", true);
    engine::Director::getInstance().pushScene(StoryScene::createScene(), 1.0f);
    wait(1.1);
    ASSERT_TRUE(showing<StoryScene>()) << chapter;
    readChapterToTheEnd();
    ASSERT_TRUE(showing<HomeScene>()) << chapter;
  }

  expectNothingMissing();
}

ZARNET_TOUR_EVERY_LANGUAGE(ScreenTour);

}  // namespace
}  // namespace testing_support
