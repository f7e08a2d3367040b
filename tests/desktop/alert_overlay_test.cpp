// The window host's alert box: an overlay over the running scene that keeps
// touches from the game until its OK button is pressed.
#include <gtest/gtest.h>

#include "desktop/window_mode.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/headless.h"
#include "engine/scene.h"

namespace {

// Runs a headless driver over a scene whose listeners count the touches and keys that get through
// to the game. The tests raise alerts over that scene, send taps or back presses, and step a frame
// before looking at the result. A counter still at zero means the overlay kept the input to
// itself.
class AlertOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::HeadlessOptions options;
    options.render = false;
    driver_ = std::make_unique<engine::HeadlessDriver>(options);
    engine::Scene* scene = engine::Scene::create();
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
      ++gameTouches_;
      return true;
    };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](engine::KeyCode, engine::Event*) { ++gameKeys_; };
    // Press and release raise the same counter, so one back press that gets through counts as 2.
    keys->onKeyReleased = [this](engine::KeyCode, engine::Event*) { ++gameKeys_; };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    engine::Director::getInstance().runWithScene(scene);
    driver_->stepFrames(1);
  }
  // The listeners capture this, so the driver goes while the fixture is still whole.
  void TearDown() override { driver_.reset(); }

  // The OK button sits at the bottom of the centred panel.
  static constexpr float kOkX = 160.f, kOkY = 284.f - 90.f + 28.f;

  std::unique_ptr<engine::HeadlessDriver> driver_;
  int gameTouches_ = 0;
  int gameKeys_ = 0;
};

TEST_F(AlertOverlayTest, ShowsOverTheGameSwallowsTouchesAndClosesWithOk) {
  desktop::showAlertOverlay("The first message", "Notice");
  driver_->stepFrames(1);
  EXPECT_TRUE(driver_->hasText("The first message"));
  EXPECT_TRUE(driver_->hasText("Notice"));
  EXPECT_TRUE(driver_->hasText("OK"));
  // Shows that the lookup by name finds the overlay, so that the null result after OK means it has
  // closed.
  ASSERT_NE(driver_->findNode("alert_overlay"), nullptr);

  driver_->tap(40, 500);  // outside the panel
  driver_->stepFrames(1);
  EXPECT_EQ(gameTouches_, 0) << "the game sees nothing while the alert is up";

  // kOkY is 284 - 90 + 28 = 222, which lies inside the button.
  driver_->tap(kOkX, kOkY);
  driver_->stepFrames(1);
  EXPECT_EQ(driver_->findNode("alert_overlay"), nullptr);
  EXPECT_FALSE(driver_->hasText("The first message"));
  EXPECT_EQ(gameTouches_, 0) << "the OK press is not a game touch";

  // Repeats the tap that was swallowed earlier: counting it now shows that the listener works and
  // that the overlay caused the zeros above.
  driver_->tap(40, 500);
  driver_->stepFrames(1);
  EXPECT_EQ(gameTouches_, 1);
}

TEST_F(AlertOverlayTest, StackedAlertsCloseTopFirst) {
  desktop::showAlertOverlay("older", "");
  desktop::showAlertOverlay("newer", "");
  driver_->stepFrames(1);
  driver_->tap(kOkX, kOkY);
  driver_->stepFrames(1);
  EXPECT_FALSE(driver_->hasText("newer"));
  EXPECT_TRUE(driver_->hasText("older"));
  // Same point as the first tap: both alerts have their OK button there, so one tap must close
  // just the top one.
  driver_->tap(kOkX, kOkY);
  driver_->stepFrames(1);
  EXPECT_FALSE(driver_->hasText("older"));
  EXPECT_EQ(gameTouches_, 0);
}

TEST_F(AlertOverlayTest, BackKeyClosesTheTopAlertAndNeverReachesTheGame) {
  // The home screen quits on the back key: with an alert up it must only close the alert.
  desktop::showAlertOverlay("older", "");
  desktop::showAlertOverlay("newer", "");
  driver_->stepFrames(1);
  driver_->pressBack();
  driver_->stepFrames(1);
  EXPECT_FALSE(driver_->hasText("newer"));
  EXPECT_TRUE(driver_->hasText("older"));
  EXPECT_EQ(gameKeys_, 0);
  driver_->pressBack();
  driver_->stepFrames(1);
  EXPECT_EQ(driver_->findNode("alert_overlay"), nullptr);
  // Covers the release as well as the press: if only the press were swallowed as the last alert
  // closes, the count would be 1 here.
  EXPECT_EQ(gameKeys_, 0);
  driver_->pressBack();
  driver_->stepFrames(1);
  EXPECT_EQ(gameKeys_, 2) << "press and release, once no alert is up";
}

}  // namespace
