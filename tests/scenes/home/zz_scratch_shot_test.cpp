/*
 * Puts the player in a chosen saved state, opens the home screen over an offscreen renderer and
 * writes two pictures of it, checking only that each capture succeeds.
 */
#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/renderer.h"
#include "tests/scenes/home/home_fixture.h"

namespace home_testing {
namespace {
using ScratchShot = HomeFixture;
TEST_F(ScratchShot, Shots) {
  engine::Director::getInstance().setRenderer(engine::Renderer::createOffscreen(640, 1136));
  returningPlayer(0);
  setStored("current_money_key", 123456);
  ownAction(1, 12);
  ownAction(7, 1);
  setStored("hero_level_key", 5);
  ValueManager::setLevel(5);
  openHome();
  wait(1);
  // The two taps come close together, and the short wait captures their early effect.
  driver().tap(160, 450);
  driver().tap(220, 500);
  wait(0.1);
  ASSERT_TRUE(driver().screenshot("/tmp/h/shot1.png"));
  wait(6);
  home()->visibleDetailBackground();
  wait(0.1);
  ASSERT_TRUE(driver().screenshot("/tmp/h/shot2.png"));
}
}  // namespace
}  // namespace home_testing
