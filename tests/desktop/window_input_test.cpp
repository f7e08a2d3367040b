// Window mode's own input reaching the game: the mouse wheel over a list.
#include <SDL.h>

#include <cmath>

#include "desktop/window_mode.h"
#include "engine/events.h"
#include "scenes/home/home_state.h"
#include "tests/desktop/save_game_fixture.h"
#include "tests/support/action_rows.h"

namespace save_testing {
namespace {

class WindowWheelTest : public SaveGameFixture {
 protected:
  // Turns the wheel over the actions list as SDL reports it; returns how far
  // the first row moved up the screen.
  float turn(float notches, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_MouseWheelEvent wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.y = static_cast<Sint32>(notches);
    wheel.preciseY = notches;
    wheel.direction = direction;
    const float before = testing_support::actionRowCentre(1).y;
    engine::Director::getInstance().getEventDispatcher().dispatchScroll(
        engine::Vec2(160, 100), desktop::wheelNotches(wheel));
    driver().stepFrames(1);
    return testing_support::actionRowCentre(1).y - before;
  }
};

TEST_F(WindowWheelTest, OneNotchMovesTheListAboutOneRow) {
  returningPlayer();
  launch();
  driver().tap(43, 30);  // the actions tab
  driver().advance(1);
  ASSERT_NE(homeState.ActionCountLabel[0], nullptr);
  // Rows are 79 units apart; towards the user reads further down the list.
  const float down = turn(-1);
  EXPECT_GT(down, 60.f);
  EXPECT_LT(down, 100.f);
  EXPECT_NEAR(turn(1), -down, 0.5f) << "and back";
  EXPECT_NEAR(turn(-1, SDL_MOUSEWHEEL_FLIPPED), -0.f, 0.5f) << "flipped, at the top already";
  EXPECT_NEAR(turn(1, SDL_MOUSEWHEEL_FLIPPED), down, 0.5f);
  EXPECT_NEAR(turn(-0.5f), down / 2, 0.5f) << "a touchpad's half notch";
}

}  // namespace
}  // namespace save_testing
