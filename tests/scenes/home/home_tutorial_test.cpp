// The first-start tutorial, driven by taps on the real home screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/scroll_view.h"
#include "scenes/home/home_scene.h"
#include "scenes/play/play_scene.h"
#include "scenes/story/story_scene.h"
#include "tests/scenes/home/home_fixture.h"
#include "tests/support/action_rows.h"

namespace home_testing {
namespace {

using testing_support::centreOf;

constexpr float kProceedX = 268, kProceedY = 409;  // centre of the proceed button
constexpr float kFieldX = 160, kFieldY = 450;      // on the field, away from the heroine

// Taps the real screen and reads the tutorial back through homeState, the global that holds its
// nodes and its step. tutorialId is the step that the next press or hook will run, so while a
// bubble is up it is one ahead of the text: id 2 goes with tutorial_1. The nodes become null when
// the tutorial drops them. bubbleText, proceedShown and arrowShown allow for that, but
// arrowPicture and arrowAt need an arrow that still exists.
class TutorialTest : public HomeFixture {
 protected:
  // Values a test wants in the save have to be stored before this call. The assertion confirms
  // that the first-start path was taken, without which the other helpers have nothing to act on.
  void firstHome() {
    openHome();
    ASSERT_EQ(homeState.tutorialId, 2);
  }
  void proceed() {
    driver().tap(kProceedX, kProceedY);
    driver().stepFrames(1);
  }
  std::string bubbleText() {
    // The placeholder makes a comparison fail with a readable message instead of reading through a
    // null label.
    return homeState.tutorialLabel ? homeState.tutorialLabel->getString() : "<none>";
  }
  bool proceedShown() {
    // The button and its caption are separate nodes, so both must be visible for the button to
    // count as shown.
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
  // The press at step n shows text n and moves the id to n + 1, so the presses for 2 to 5 end at
  // step 6.
  for (int n = 2; n <= 5; ++n) {
    proceed();
    EXPECT_EQ(bubbleText(), L(("tutorial_" + std::to_string(n)).c_str()));
  }
  EXPECT_EQ(homeState.tutorialId, 6);
  // Step 6 waits for taps on the field, so the proceed button is taken away.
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
  // The ten taps made earlier are in the saved count, so these four bring it to 14, one short of
  // 15.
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
  // The count is already beyond 15, yet the four presses alone do not end the step; a tap has to
  // come. It makes 21, so the test for 15 must be at least, not equal.
  driver().tap(kFieldX, kFieldY);
  EXPECT_EQ(homeState.tutorialId, 7);
}

// Hooks move the arrow only at their own step.
TEST_F(TutorialTest, HooksActOnlyAtTheirStep) {
  firstHome();
  homeState.tutorialId = 8;
  home()->runTutorialHook(TutorialHook::kOpenMenuAction);
  EXPECT_EQ(arrowAt(), engine::Vec2(7, 62));
  proceed();  // step 8 shows the arrow at the action tab
  EXPECT_TRUE(arrowShown());
  EXPECT_FALSE(proceedShown());
  home()->runTutorialHook(TutorialHook::kOpenMenuAction);
  EXPECT_EQ(arrowAt(), engine::Vec2(110, 212));
  home()->runTutorialHook(TutorialHook::kOpenDetailAction);
  EXPECT_EQ(arrowAt(), engine::Vec2(221, 34));
  EXPECT_NE(arrowPicture().find("tutorial/arrow_down.png"), std::string::npos);
  home()->runTutorialHook(TutorialHook::kOpenDetailPlay);  // a step-17 hook
  EXPECT_EQ(arrowAt(), engine::Vec2(221, 34));

  // After a purchase the arrow comes back a second later, over the close button.
  home()->runTutorialHook(TutorialHook::kClickButtonAction);
  EXPECT_FALSE(arrowShown());
  wait(0.9);
  EXPECT_FALSE(arrowShown());
  wait(0.2);
  EXPECT_TRUE(arrowShown());
  EXPECT_EQ(arrowAt(), engine::Vec2(29, 34));
  EXPECT_NE(arrowPicture().find("tutorial/arrow_down.png"), std::string::npos);

  home()->runTutorialHook(TutorialHook::kCloseActionDetail);
  EXPECT_EQ(homeState.tutorialId, 10);
  EXPECT_FALSE(arrowShown());
  EXPECT_TRUE(proceedShown());
  EXPECT_EQ(bubbleText(), L("tutorial_9"));
}

engine::Rect worldBox(engine::Node* node) {
  const engine::Size size = node->getContentSize();
  return node->getNodeToWorldTransform().applyToRect(engine::Rect(0, 0, size.width, size.height));
}

bool meet(const engine::Rect& a, const engine::Rect& b) {
  return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
         b.getMinY() < a.getMaxY();
}

// The arrow points at what a step asks for without hiding it or its neighbours.
TEST_F(TutorialTest, TheArrowClearsTheMovieButtonAndPointsLevelWithTheOfButton) {
  store().setBoolForKey("key_is_loaded_play_movie_ad", true);
  firstHome();
  wait(0.1);
  ASSERT_TRUE(homeState.buttonMovie->isVisible());
  homeState.tutorialId = 8;
  proceed();
  ASSERT_TRUE(arrowShown());
  const engine::Rect arrow = worldBox(homeState.tutorialArrow.get());
  EXPECT_FALSE(meet(arrow, worldBox(homeState.buttonMovie->getChildren().front())));
  const engine::Rect tab = worldBox(homeState.tabAction->getChildren().front());
  EXPECT_NEAR(arrow.getMinY(), tab.getMaxY(), 3);  // the tip at the tab's top edge

  homeState.tutorialId = 27;
  home()->runTutorialHook(TutorialHook::kPlayMenuClose);
  const engine::Rect right = worldBox(homeState.tutorialArrow.get());
  const engine::Rect of = worldBox(homeState.buttonOf->getChildren().front());
  const float tipY = right.getMinY() + right.size.height / 2;
  EXPECT_GT(tipY, of.getMinY() + 8);  // not between the Of and the boost buttons
  EXPECT_LT(tipY, of.getMaxY() - 8);
  EXPECT_LT(right.getMaxX() - 5, worldBox(homeState.ofPlusPer.get()).getMinX());
}

TEST_F(TutorialTest, ADialogClosedWithinTheSecondKeepsTheArrowHidden) {
  firstHome();
  homeState.tutorialId = 9;
  // Step 8, which normally shows the arrow, was skipped, so the arrow is made visible by hand.
  homeState.tutorialArrow->setVisible(true);
  home()->runTutorialHook(TutorialHook::kClickButtonAction);
  // The dialog closes while the arrow's delayed return is still pending. The wait then runs past
  // that moment, and the arrow must not reappear at step 10.
  home()->runTutorialHook(TutorialHook::kCloseActionDetail);
  wait(1.5);
  EXPECT_EQ(homeState.tutorialId, 10);
  EXPECT_FALSE(arrowShown());
}

TEST_F(TutorialTest, TheGiftedOfLandsInTheCountsRange) {
  struct Case {
    const char* before;
    const char* after;
  };
  // A count at and above the top of the range, and one below none.
  for (const Case c : {Case{"18446744073709551615", "2147483647"}, Case{"2147483647", "2147483647"},
                       Case{"-1", "1"}}) {
    SCOPED_TRACE(c.before);
    homeState = HomeState{};
    store().setBoolForKey("is_not_first_now_key", false);
    store().setStringForKey("of_count_key", c.before);
    firstHome();
    homeState.tutorialId = 26;
    proceed();
    EXPECT_EQ(store().getStringForKey("of_count_key"), c.after);
  }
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
  EXPECT_EQ(arrowAt(), engine::Vec2(92, 168));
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

// The purge at the gift step runs once the removed tutorial nodes are gone,
// so their pictures really leave the cache.
TEST_F(TutorialTest, TheGiftStepLetsTheTutorialPicturesGo) {
  firstHome();
  auto& cache = engine::Director::getInstance().getTextureCache();
  // The picture must be in the cache at the start, or finding it absent at the end would prove
  // nothing.
  ASSERT_NE(cache.getTextureForKey("tutorial/tutorial_bubble_large.png"), nullptr);
  homeState.tutorialId = 26;
  proceed();
  driver().stepFrames(2);
  EXPECT_EQ(cache.getTextureForKey("tutorial/tutorial_bubble_large.png"), nullptr);
}

// A menu or the Of dialog closed without doing what the step asks puts the
// arrow back where the step showed it, not over the empty spot it pointed at.
TEST_F(TutorialTest, ClosingWithoutTheAskedActionPutsTheArrowBack) {
  struct Case {
    int step;
    bool afterPlayMenu;  // the arrow was last placed by the play menu's close
    engine::Vec2 open, close, back;
    const char* picture;
  };
  for (const Case& c :
       {Case{9, false, {43, 30}, {43, 265}, {7, 62}, "tutorial/arrow_down.png"},
        Case{17, false, {121, 30}, {121, 265}, {84, 110}, "tutorial/arrow_down.png"},
        Case{27, true, {290, 194}, {104, 299}, {92, 168}, "tutorial/arrow_right.png"}}) {
    SCOPED_TRACE(c.step);
    homeState = HomeState{};
    store().setBoolForKey("is_not_first_now_key", false);
    setStored("of_count_key", 1);
    firstHome();
    homeState.tutorialId = c.step;
    if (c.step == 17) home()->runTutorialHook(TutorialHook::kActionMenuClose);
    if (c.afterPlayMenu) home()->runTutorialHook(TutorialHook::kPlayMenuClose);
    homeState.tutorialArrow->setVisible(true);
    driver().tap(c.open.x, c.open.y);
    driver().stepFrames(1);
    ASSERT_NE(arrowAt(), c.back);
    driver().tap(c.close.x, c.close.y);
    driver().stepFrames(1);
    EXPECT_EQ(homeState.tutorialId, c.step);
    EXPECT_EQ(arrowAt(), c.back);
    EXPECT_NE(arrowPicture().find(c.picture), std::string::npos);
    EXPECT_TRUE(arrowShown());
  }
}

TEST_F(TutorialTest, TheMoneyGiftSaturates) {
  // The gift of 2000 would go 1900 beyond kMax, so the sum has to stop at kMax instead of wrapping
  // round to a small number.
  setStored("current_money_key", kMax - 100);
  firstHome();
  homeState.tutorialId = 27;
  home()->proceedTutorial();
  EXPECT_EQ(home()->getCurrentMoney(), kMax);
}

TEST_F(TutorialTest, ARestartDuringTheTutorialLeavesNothingBlockedAndNoReward) {
  setStored("of_count_key", 1);
  firstHome();
  // Three presses leave the fourth bubble on screen at step 5, which is why tutorial_4 is the text
  // looked for after the restart.
  for (int n = 0; n < 3; ++n) proceed();
  // An Of is in stock, so a dialog that stays shut here is due to the tutorial and not to an empty
  // count.
  driver().tap(290, 194);  // the Of button is blocked while the tutorial runs
  driver().stepFrames(1);
  EXPECT_EQ(homeState.spriteDetail, nullptr);

  // A new program start: the globals begin afresh and the flag is already saved.
  homeState = HomeState{};
  // The first start already saved its flag, so this one counts as a return and builds no tutorial,
  // although the first was left half way.
  openHome();
  EXPECT_EQ(homeState.tutorialId, 0);
  EXPECT_EQ(homeState.tutorialBubble, nullptr);
  EXPECT_FALSE(driver().hasText(L("tutorial_4")));
  EXPECT_FALSE(driver().hasText(L("BUTTON_PROCEED")));
  // The Of button and the share button must both open their dialog now, and the back key closes
  // each before the next tap.
  for (engine::Vec2 button : {engine::Vec2(290, 194), engine::Vec2(290, 150)}) {
    driver().tap(button.x, button.y);
    driver().stepFrames(1);
    EXPECT_NE(homeState.spriteDetail, nullptr);
    driver().pressBack();
    driver().stepFrames(1);
  }
  // Neither gift was paid: the Of count is the stored 1 and the money is still 0.
  EXPECT_EQ(stored("of_count_key"), 1u);
  EXPECT_EQ(home()->getCurrentMoney(), 0u);
  driver().tap(277, 30);  // history
  wait(1.0);
  auto* scene = engine::Director::getInstance().getRunningScene();
  // The screen is the first child of the running scene, so the cast looks there and must no longer
  // find the home screen.
  EXPECT_EQ(dynamic_cast<HomeScene*>(scene->getChildren().front()), nullptr);
}

// ---- The whole road, through the real menus ----

struct Road {
  const char* name;
  bool buyAtStep9;    // buy the first action (its chapter plays) before closing
  bool backKey;       // close the detail dialogs with the back key
  bool dateAtStep17;  // start the date at spot 1 before closing
};

class FullTutorialTest : public TutorialTest, public ::testing::WithParamInterface<Road> {
 protected:
  void tapAt(engine::Vec2 at) {
    driver().tap(at.x, at.y);
    driver().stepFrames(1);
  }
  void closeDetail() {
    if (GetParam().backKey) {
      driver().pressBack();
    } else {
      // The close button is at x 84 in the play dialog and at 84 - 20 = 64 in the action dialog.
      // Which one is open is told by the menu behind it: the play menu alone means 84.
      tapAt(engine::Vec2(84 - (homeState.viewPlay && !homeState.viewAction ? 0 : 20), 111));
    }
    driver().stepFrames(1);
  }
  void expectBubble(int n) {
    EXPECT_EQ(bubbleText(), L(("tutorial_" + std::to_string(n)).c_str()));
  }
  engine::Vec2 playRow(int id) {
    // Finds the row by its place in the node tree: the list is the first child of the play menu,
    // row id is at index id - 1, and its first child is the button. A change in the order of these
    // children breaks this helper.
    auto* list = dynamic_cast<engine::ScrollView*>(homeState.viewPlay->getChildren().front());
    engine::Node* menu = list->getContainer()->getChildren().at(id - 1);
    return centreOf(menu->getChildren().front());
  }
};

TEST_P(FullTutorialTest, FromTheFirstHomeToTheRewards) {
  const Road road = GetParam();
  firstHome();
  for (int n = 2; n <= 5; ++n) {
    proceed();
    expectBubble(n);
  }
  for (int tap = 0; tap < 15; ++tap) driver().tap(kFieldX, kFieldY);
  ASSERT_EQ(homeState.tutorialId, 7);
  expectBubble(6);
  proceed();
  expectBubble(7);
  proceed();
  expectBubble(8);
  ASSERT_TRUE(arrowShown());
  EXPECT_EQ(arrowAt(), engine::Vec2(7, 62));

  // Step 9: the actions menu, an action, its dialog closed.
  tapAt(engine::Vec2(43, 30));
  ASSERT_NE(homeState.viewAction, nullptr);
  EXPECT_EQ(arrowAt(), engine::Vec2(110, 212));
  const engine::Vec2 row = testing_support::actionRowCentre(1);
  tapAt(row);
  ASSERT_NE(homeState.spriteDetail, nullptr);
  EXPECT_EQ(arrowAt(), engine::Vec2(221, 34));
  if (road.buyAtStep9) {
    tapAt(engine::Vec2(256, 111));
    EXPECT_FALSE(arrowShown());
    wait(1.2);
    ASSERT_TRUE(showing<StoryScene>());
    for (int page = 0; page < 80 && showing<StoryScene>(); ++page) {
      tapAt(engine::Vec2(160, 40));
      if (page > 20) wait(0.5);
    }
    wait(2.5);
    ASSERT_TRUE(showing<HomeScene>());
    ASSERT_NE(homeState.spriteDetail, nullptr);
    EXPECT_EQ(ValueManager::getActionCount(1), 1u);
    EXPECT_TRUE(arrowShown());
  }
  EXPECT_EQ(homeState.tutorialId, 9);
  closeDetail();
  EXPECT_EQ(homeState.tutorialId, 10);
  expectBubble(9);
  EXPECT_FALSE(arrowShown());
  EXPECT_TRUE(proceedShown());

  for (int n = 10; n <= 16; ++n) {
    proceed();
    expectBubble(n);
  }
  expectBubble(16);
  EXPECT_FALSE(proceedShown());
  EXPECT_TRUE(arrowShown());
  EXPECT_EQ(arrowAt(), engine::Vec2(7, 290));
  EXPECT_NE(arrowPicture().find("arrow_down"), std::string::npos);

  // Step 17: a detail dialog closed with the actions menu still open does not count.
  tapAt(row);
  closeDetail();
  EXPECT_EQ(homeState.tutorialId, 17);
  tapAt(engine::Vec2(43, 265));  // the actions menu's close area
  ASSERT_EQ(homeState.viewAction, nullptr);
  EXPECT_EQ(arrowAt(), engine::Vec2(84, 110));
  tapAt(engine::Vec2(121, 30));
  ASSERT_NE(homeState.viewPlay, nullptr);
  EXPECT_EQ(arrowAt(), engine::Vec2(150, 212));
  tapAt(playRow(1));
  ASSERT_NE(homeState.spriteDetail, nullptr);
  EXPECT_EQ(arrowAt(), engine::Vec2(181, 34));
  if (road.dateAtStep17) {
    tapAt(centreOf(homeState.buttonPlay->getChildren().front()));
    EXPECT_FALSE(arrowShown());
    wait(0.5);
    ASSERT_TRUE(showing<PlayScene>());
    wait(12);  // the date, its return, and the second the arrow waits
    ASSERT_TRUE(showing<HomeScene>());
    EXPECT_TRUE(arrowShown());
    EXPECT_EQ(arrowAt(), engine::Vec2(49, 34));
    EXPECT_EQ(ValueManager::getLevel(), 1u + ValueManager::getUpdateLevelPlaySpot(1));
  }
  closeDetail();
  EXPECT_EQ(homeState.tutorialId, 18);
  expectBubble(17);
  EXPECT_TRUE(proceedShown());

  // The gifts.
  for (int n = 18; n <= 25; ++n) {
    proceed();
    expectBubble(n);
  }
  expectBubble(25);
  // The Of button ignores presses until the Of is given.
  home()->onClickButtonOf(nullptr);
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  engine::clearRecordedAlerts();
  const unsigned long long ofBefore = stored("of_count_key");
  proceed();
  EXPECT_EQ(homeState.tutorialId, 27);
  EXPECT_EQ(stored("of_count_key"), ofBefore + 1);
  EXPECT_EQ(homeState.tutorialBubble, nullptr);
  EXPECT_EQ(arrowAt(), engine::Vec2(87, 290));
  ASSERT_EQ(engine::recordedAlerts().size(), 1u);
  EXPECT_EQ(engine::recordedAlerts()[0].message, L("tutorial_end_dialog_1"));

  tapAt(engine::Vec2(121, 265));  // the play menu's close area
  ASSERT_EQ(homeState.viewPlay, nullptr);
  EXPECT_EQ(arrowAt(), engine::Vec2(92, 168));
  // Still blocked at step 27: the share and movie buttons and the tabs that leave.
  home()->onClickButtonShare(nullptr);
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  tapAt(engine::Vec2(290, 194));  // the Of button
  ASSERT_NE(homeState.spriteDetail, nullptr);
  EXPECT_EQ(arrowAt(), engine::Vec2(181, 208));
  const unsigned long long money = home()->getCurrentMoney();
  tapAt(engine::Vec2(216, 299));  // use
  EXPECT_EQ(homeState.tutorialId, 28);
  EXPECT_EQ(homeState.tutorialArrow, nullptr);
  EXPECT_EQ(stored("of_used_count_key"), 1u);
  EXPECT_GE(home()->getCurrentMoney(), money + 2000);
  EXPECT_LE(home()->getCurrentMoney(), money + 2000 + 10);
  ASSERT_EQ(engine::recordedAlerts().size(), 2u);
  EXPECT_EQ(engine::recordedAlerts()[1].message, L("tutorial_end_dialog_2"));

  // Over: the share button and the movie button answer, the history tab leaves.
  tapAt(engine::Vec2(104, 299));  // close
  ASSERT_EQ(homeState.spriteDetail, nullptr);
  tapAt(engine::Vec2(290, 150));
  EXPECT_NE(homeState.spriteDetail, nullptr);
  driver().pressBack();
  store().setBoolForKey("key_is_loaded_play_movie_ad", true);
  driver().stepFrames(2);
  tapAt(engine::Vec2(30, 157));
  EXPECT_NE(homeState.spriteDetail, nullptr);
  driver().pressBack();
  driver().stepFrames(1);
  tapAt(engine::Vec2(277, 30));
  wait(1.0);
  EXPECT_FALSE(showing<HomeScene>());
}

// The first two roads take no detour and differ in how dialogs are closed. The third makes both
// the purchase and the date, with the close buttons.
INSTANTIATE_TEST_SUITE_P(Roads, FullTutorialTest,
                         ::testing::Values(Road{"CloseButtons", false, false, false},
                                           Road{"BackKey", false, true, false},
                                           Road{"BuyAndDate", true, false, true}),
                         [](const ::testing::TestParamInfo<Road>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace home_testing
