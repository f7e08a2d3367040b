// The first-start tutorial, driven by taps on the real home screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/application.h"
#include "engine/menu.h"
#include "tests/scenes/home/home_fixture.h"

namespace home_testing {
namespace {

constexpr float kProceedX = 268, kProceedY = 409;  // centre of the proceed button
constexpr float kFieldX = 160, kFieldY = 450;      // on the field, away from the heroine

class TutorialTest : public HomeFixture {
 protected:
  void firstHome() {
    openHome();
    ASSERT_EQ(homeState.tutorialId, 2);
  }
  void proceed() {
    driver().tap(kProceedX, kProceedY);
    driver().stepFrames(1);
  }
  std::string bubbleText() {
    return homeState.tutorialLabel ? homeState.tutorialLabel->getString() : "<none>";
  }
  bool proceedShown() {
    return homeState.tutorialButton && homeState.tutorialButton->isVisible() &&
           homeState.tutorialButtonLabel->isVisible();
  }
  bool arrowShown() { return homeState.tutorialArrow && homeState.tutorialArrow->isVisible(); }
  std::string arrowPicture() { return homeState.tutorialArrow->getTexture()->path(); }
  engine::Vec2 arrowAt() { return homeState.tutorialArrow->getPosition(); }
};

TEST_F(TutorialTest, FirstHomeShowsTheBubbleAndFourPressesReachTheTapStep) {
  firstHome();
  EXPECT_EQ(bubbleText(), L("tutorial_1"));
  EXPECT_TRUE(proceedShown());
  EXPECT_FALSE(arrowShown());
  EXPECT_EQ(homeState.tutorialArrow->getGlobalZOrder(), 999);
  EXPECT_TRUE(driver().hasText(L("BUTTON_PROCEED")));
  for (int n = 2; n <= 5; ++n) {
    proceed();
    EXPECT_EQ(bubbleText(), L(("tutorial_" + std::to_string(n)).c_str()));
  }
  EXPECT_EQ(homeState.tutorialId, 6);
  EXPECT_FALSE(proceedShown());
  EXPECT_EQ(countEffects("se/click.mp3"), 4);
  // A hidden button takes no touches.
  proceed();
  EXPECT_EQ(homeState.tutorialId, 6);
}

TEST_F(TutorialTest, FifteenFieldTapsGoOnAndEarlierTapsCount) {
  firstHome();
  for (int i = 0; i < 10; ++i) driver().tap(kFieldX, kFieldY);  // before the tap step
  for (int n = 0; n < 4; ++n) proceed();
  ASSERT_EQ(homeState.tutorialId, 6);
  for (int i = 0; i < 4; ++i) driver().tap(kFieldX, kFieldY);
  EXPECT_EQ(homeState.tutorialId, 6);
  driver().tap(kFieldX, kFieldY);
  EXPECT_EQ(stored("tap_count_key"), 15u);
  EXPECT_EQ(homeState.tutorialId, 7);
  EXPECT_EQ(bubbleText(), L("tutorial_6"));
  EXPECT_TRUE(proceedShown());
  driver().tap(kFieldX, kFieldY);  // the hook is for step 6 only
  EXPECT_EQ(homeState.tutorialId, 7);
}

TEST_F(TutorialTest, TwentyEarlierTapsAdvanceOnTheFirstTapOfTheStep) {
  setStored("tap_count_key", 20);
  firstHome();
  for (int n = 0; n < 4; ++n) proceed();
  driver().tap(kFieldX, kFieldY);
  EXPECT_EQ(homeState.tutorialId, 7);
}

// Hooks move the arrow only at their own step.
TEST_F(TutorialTest, HooksActOnlyAtTheirStep) {
  firstHome();
  homeState.tutorialId = 8;
  home()->runTutorialHook(TutorialHook::kOpenMenuAction);
  EXPECT_EQ(arrowAt(), engine::Vec2(7, 120));
  proceed();  // step 8 shows the arrow at the action tab
  EXPECT_TRUE(arrowShown());
  EXPECT_FALSE(proceedShown());
  home()->runTutorialHook(TutorialHook::kOpenMenuAction);
  EXPECT_EQ(arrowAt(), engine::Vec2(110, 212));
  home()->runTutorialHook(TutorialHook::kOpenDetailAction);
  EXPECT_EQ(arrowAt(), engine::Vec2(58, 74));
  EXPECT_NE(arrowPicture().find("tutorial/arrow_right.png"), std::string::npos);
  home()->runTutorialHook(TutorialHook::kOpenDetailPlay);  // a step-17 hook
  EXPECT_EQ(arrowAt(), engine::Vec2(58, 74));

  // After a purchase the arrow comes back a second later, over the close button.
  home()->runTutorialHook(TutorialHook::kClickButtonAction);
  EXPECT_FALSE(arrowShown());
  wait(0.9);
  EXPECT_FALSE(arrowShown());
  wait(0.2);
  EXPECT_TRUE(arrowShown());
  EXPECT_EQ(arrowAt(), engine::Vec2(25, 130));
  EXPECT_NE(arrowPicture().find("tutorial/arrow_down.png"), std::string::npos);

  home()->runTutorialHook(TutorialHook::kCloseActionDetail);
  EXPECT_EQ(homeState.tutorialId, 10);
  EXPECT_FALSE(arrowShown());
  EXPECT_TRUE(proceedShown());
  EXPECT_EQ(bubbleText(), L("tutorial_9"));
}

TEST_F(TutorialTest, ADialogClosedWithinTheSecondKeepsTheArrowHidden) {
  firstHome();
  homeState.tutorialId = 9;
  homeState.tutorialArrow->setVisible(true);
  home()->runTutorialHook(TutorialHook::kClickButtonAction);
  home()->runTutorialHook(TutorialHook::kCloseActionDetail);
  wait(1.5);
  EXPECT_EQ(homeState.tutorialId, 10);
  EXPECT_FALSE(arrowShown());
}

TEST_F(TutorialTest, TheLastStepsGiveOneOfThenTwoThousand) {
  setStored("of_count_key", 4);
  setStored("current_money_key", 500);
  firstHome();
  homeState.tutorialId = 25;
  proceed();
  EXPECT_EQ(bubbleText(), L("tutorial_25"));
  engine::clearRecordedAlerts();
  proceed();  // step 26
  EXPECT_EQ(homeState.tutorialId, 27);
  EXPECT_EQ(stored("of_count_key"), 5u);
  EXPECT_EQ(homeState.tutorialBubble, nullptr);
  EXPECT_EQ(homeState.tutorialButton, nullptr);
  EXPECT_FALSE(driver().hasText(L("BUTTON_PROCEED")));
  EXPECT_TRUE(arrowShown());
  EXPECT_EQ(arrowAt(), engine::Vec2(87, 290));
  ASSERT_EQ(engine::recordedAlerts().size(), 1u);
  EXPECT_EQ(engine::recordedAlerts()[0].message, L("tutorial_end_dialog_1"));
  EXPECT_EQ(engine::recordedAlerts()[0].title, "");

  home()->runTutorialHook(TutorialHook::kPlayMenuClose);
  EXPECT_EQ(arrowAt(), engine::Vec2(124, 152));
  home()->runTutorialHook(TutorialHook::kClickButtonUse);  // step 27
  EXPECT_EQ(homeState.tutorialId, 28);
  EXPECT_EQ(homeState.tutorialArrow, nullptr);
  EXPECT_EQ(home()->getCurrentMoney(), 2500u);
  EXPECT_EQ(stored("current_money_key"), 2500u);
  ASSERT_EQ(engine::recordedAlerts().size(), 2u);
  EXPECT_EQ(engine::recordedAlerts()[1].message, L("tutorial_end_dialog_2"));
  home()->runTutorialHook(TutorialHook::kClickButtonUse);
  EXPECT_EQ(home()->getCurrentMoney(), 2500u);
}

TEST_F(TutorialTest, TheMoneyGiftSaturates) {
  setStored("current_money_key", kMax - 100);
  firstHome();
  homeState.tutorialId = 27;
  home()->proceedTutorial();
  EXPECT_EQ(home()->getCurrentMoney(), kMax);
}

TEST_F(TutorialTest, ARestartDuringTheTutorialLeavesNoTutorial) {
  firstHome();
  for (int n = 0; n < 3; ++n) proceed();
  // A new program start: the globals begin afresh and the flag is already saved.
  homeState = HomeState{};
  openHome();
  EXPECT_EQ(homeState.tutorialId, 0);
  EXPECT_EQ(homeState.tutorialBubble, nullptr);
  EXPECT_FALSE(driver().hasText(L("tutorial_4")));
  EXPECT_FALSE(driver().hasText(L("BUTTON_PROCEED")));
}

}  // namespace
}  // namespace home_testing
