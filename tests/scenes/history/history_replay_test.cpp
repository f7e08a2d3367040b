// Replays opened from the history screen by taps in quick succession: one
// story screen opens, and the history screen is what shows when it is done.
#include <gtest/gtest.h>

#include "scenes/story/story_scene.h"
#include "tests/scenes/history/history_fixture.h"

namespace history_testing {
namespace {

class HistoryReplayTest : public HistoryFixture, public ::testing::WithParamInterface<int> {
 protected:
  // A tap on chapter id's button with no frame after it.
  void pressChapter(int id) {
    const float top = 1486.f - 86.f * static_cast<float>(id);
    list()->setContentOffset(engine::Vec2(0, 284.f - (top - 40)), false);
    const engine::Vec2 at =
        list()->getContainer()->convertToWorldSpace(engine::Vec2(160, top - 40));
    driver().tap(at.x, at.y);
  }
};

// Two chapters opened a second story screen over the first, and both named
// their nodes through one set of program-wide pointers: once the top one was
// done, a tap on the one below wrote to the freed screen's labels.
TEST_P(HistoryReplayTest, ASecondTapBeforeTheReplayShowsOpensNothingMore) {
  VM::setActionCount(3, 1);
  VM::setActionCount(4, 1);
  HistoryScene* screen = openHistory();
  auto& director = engine::Director::getInstance();

  pressChapter(3);
  driver().stepFrames(GetParam());
  if (showing<HistoryScene>() && !director.isInTransition()) pressChapter(4);
  wait(1.1);
  ASSERT_TRUE(showing<StoryScene>());
  EXPECT_EQ(director.sceneStackSize(), 2u);
  EXPECT_EQ(store().getIntegerForKey("for_story_action_id_key"), 3);

  for (int tap = 0; tap < 80 && !showing<HistoryScene>(); ++tap) {
    driver().tap(160, 40);
    wait(0.5);
  }
  wait(1.0);
  ASSERT_TRUE(showing<HistoryScene>());
  EXPECT_EQ(director.getRunningScene()->getChildren().front(), screen);
  EXPECT_EQ(director.sceneStackSize(), 1u);

  // The screen opens the next replay as before.
  pressChapter(4);
  wait(1.1);
  EXPECT_TRUE(showing<StoryScene>());
  EXPECT_EQ(store().getIntegerForKey("for_story_action_id_key"), 4);
}

INSTANTIATE_TEST_SUITE_P(FramesBetweenTheTaps, HistoryReplayTest, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace history_testing
