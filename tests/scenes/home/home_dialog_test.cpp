// The detail dialog slot and the back key.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "scenes/achievement/achievement_scene.h"
#include "scenes/history/history_scene.h"
#include "tests/scenes/home/home_fixture.h"

namespace home_testing {
namespace {

using HomeDialogTest = HomeFixture;

// The canvas is 320 by 568 with y running upwards, so a layer 568 - 62 = 506 high from the bottom
// leaves the top 62 uncovered. Opacity 128 of 255 darkens by about half.
TEST_F(HomeDialogTest, DimLayerLeavesTheHeaderUndimmed) {
  returningPlayer();
  openHome();
  home()->visibleDetailBackground();
  engine::Sprite* dim = homeState.detailBackGround.get();
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(dim->getBoundingBox(), engine::Rect(0, 0, 320, 568 - 62));
  EXPECT_EQ(dim->getColor(), engine::Color3B::BLACK);
  EXPECT_EQ(dim->getOpacity(), 128);
  EXPECT_EQ(dim->getParent(), home());
}

// Kind 3 has to come first: kind 7 leaves its dim layer behind, and the null check would then fail
// whatever kind 3 did.
TEST_F(HomeDialogTest, CreateDetailByKind) {
  returningPlayer();
  openHome();
  home()->createDetail(3);  // the rank-up confirmation brings no dim layer
  EXPECT_EQ(homeState.detailBackGround, nullptr);
  home()->createDetail(7);  // unknown kinds leave only the dim layer
  EXPECT_NE(homeState.detailBackGround, nullptr);
  EXPECT_EQ(homeState.spriteDetail, nullptr);
}

// The parameter picks the dialog that lies on top: true for rank-up, false for review.
class SecondLevelTest : public HomeFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(SecondLevelTest, BackClosesTopmostFirstThenTheDialogThenQuits) {
  // A reference to the slot itself, not a copy of what it holds, so the checks below see it filled
  // and emptied by the screen.
  engine::NodeRef<engine::Sprite>& secondLevel =
      GetParam() ? homeState.spriteDetailRankup : homeState.spriteDetailReview;
  returningPlayer();
  openHome();
  openDialog();
  // Kept to show that the first back key brings the same two sprites back into view instead of
  // building new ones.
  engine::Sprite* body = homeState.spriteDetail.get();
  engine::Sprite* image = homeState.detailImage.get();
  openSecondLevel(secondLevel);

  driver().pressBack();
  EXPECT_EQ(secondLevel, nullptr);
  EXPECT_EQ(homeState.spriteDetail, body);
  EXPECT_TRUE(body->isVisible());
  EXPECT_TRUE(image->isVisible());
  // One dialog is still open, so cleaning stays off until the second back key has closed it too.
  EXPECT_FALSE(homeState.CAN_CLEANING);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/cancel.mp3"});
  driver().stepFrames(1);

  driver().pressBack();
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  EXPECT_EQ(homeState.detailImage, nullptr);
  EXPECT_EQ(homeState.detailBackGround, nullptr);
  EXPECT_TRUE(homeState.CAN_CLEANING);
  EXPECT_TRUE(homeButtonsEnabled());
  EXPECT_EQ(countEffects("se/cancel.mp3"), 2);
  driver().stepFrames(1);
  // Two presses have closed two dialogs without quitting. Quitting is left to a press that finds
  // nothing open.
  EXPECT_FALSE(engine::Director::getInstance().isEnded());

  wait(10);
  driver().tap(160, 450);  // paid after the last 1 s save
  // The tap just before has not been saved by the timer, so the 1 found in the store below can
  // come only from the save made on quitting.
  driver().pressBack();
  auto& director = engine::Director::getInstance();
  EXPECT_TRUE(director.isEnded());
  EXPECT_FALSE(director.isAnimating());
  // The time is stored in whole seconds, so the clock is cut down in the same way before
  // comparing.
  EXPECT_EQ(store().getIntegerForKey("save_back_ground_time_key"),
            static_cast<int>(driver().now()));
  EXPECT_EQ(stored("current_money_key"), 1u);  // the tap, no income
}

INSTANTIATE_TEST_SUITE_P(RankupOrReview, SecondLevelTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Rankup" : "Review"; });

class DialogOriginTest : public HomeFixture, public ::testing::WithParamInterface<bool> {};

// The two cases differ only in the panel set below. Without it, closing the dialog hands the home
// buttons back; with it they stay off, because the menu underneath still needs them off.
TEST_P(DialogOriginTest, ClosingReenablesHomeButtonsOnlyWithoutAMenu) {
  const bool fromMenu = GetParam();
  returningPlayer();
  openHome();
  engine::Sprite* panel = nullptr;
  if (fromMenu) {
    // Stands for the actions menu panel, which keeps the home buttons off.
    panel = engine::Sprite::create();
    home()->addChild(panel);
    homeState.viewAction = panel;
  }
  openDialog();
  EXPECT_FALSE(homeButtonsEnabled());

  // Called directly and without a sender, so the handler has to work from the state of the screen
  // alone.
  home()->onClickButtonClose(nullptr);
  EXPECT_EQ(homeButtonsEnabled(), !fromMenu);
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  EXPECT_TRUE(homeState.CAN_CLEANING);
}

INSTANTIATE_TEST_SUITE_P(Origins, DialogOriginTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? "FromActionsMenu" : "FromHome";
});

// With no dialog open, closing must stay silent as well: a cancel sound would tell the player that
// something had closed.
TEST_F(HomeDialogTest, CloseWithNothingOpenDoesNothing) {
  returningPlayer();
  openHome();
  home()->onClickButtonClose(nullptr);
  EXPECT_TRUE(effectsPlayed().empty());
  EXPECT_TRUE(homeButtonsEnabled());
}

struct LeaveCase {
  const char* name;
  // Chooses the tab to press: history when true, achievements when false.
  bool history;
  int tutorialId;
  bool leaves;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeaveTabTest : public HomeFixture, public ::testing::WithParamInterface<LeaveCase> {};

// The cases mark the edge of the tutorial: at ids 2 and 27 the tabs do nothing, at 0 and 28 they
// leave.
TEST_P(LeaveTabTest, TabsLeaveOnlyOutsideTheTutorial) {
  const LeaveCase c = GetParam();
  returningPlayer();
  openHome();
  // Set after opening, so the screen is built in the same way for each case and the id matters
  // only to the tap.
  homeState.tutorialId = c.tutorialId;
  engine::Menu* tab = c.history ? homeState.tabHistory.get() : homeState.tabAchivement.get();
  auto* item = tab->getChildren().front();
  const engine::Vec2 at = testing_support::centreOf(item);

  driver().tap(at.x, at.y);
  driver().stepFrames(1);
  // A refused tab makes no sound, and the tap on the field still pays 1, which shows that the home
  // screen is running and takes touches.
  if (!c.leaves) {
    EXPECT_TRUE(effectsPlayed().empty());
    driver().tap(160, 450);
    EXPECT_EQ(moneyLabel(), yen(1));
    return;
  }
  ASSERT_EQ(effectsPlayed().size(), 1u);
  EXPECT_NE(effectsPlayed().front().find("se/click.mp3"), std::string::npos);
  wait(0.5);
  engine::Scene* running = engine::Director::getInstance().getRunningScene();
  engine::Node* layer = running->getChildren().front();
  if (c.history) {
    EXPECT_NE(dynamic_cast<HistoryScene*>(layer), nullptr);
  } else {
    EXPECT_NE(dynamic_cast<AchievementScene*>(layer), nullptr);
  }
  // One scene on the stack means that home was replaced, not covered, so there is no home screen
  // underneath to pop back to.
  EXPECT_EQ(engine::Director::getInstance().sceneStackSize(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Tabs, LeaveTabTest,
                         ::testing::Values(LeaveCase{"History", true, 0, true},
                                           LeaveCase{"Achievement", false, 0, true},
                                           LeaveCase{"HistoryInTutorial", true, 2, false},
                                           LeaveCase{"AchievementInTutorial", false, 27, false},
                                           LeaveCase{"HistoryAfterTutorial", true, 28, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The menu must have a child, since front() on an empty list is undefined. A first child of
// another class gives null.
engine::MenuItemSprite* itemOf(engine::Menu* menu) {
  return dynamic_cast<engine::MenuItemSprite*>(menu->getChildren().front());
}

// Reads the colour of the picture kept for the pressed state, so the button need not be held down.
bool pressedTinted(engine::Menu* menu) {
  return itemOf(menu)->getSelectedImage()->getColor() == engine::Color3B{180, 180, 180};
}

// Presses the centre of the menu's one item.
void press(engine::HeadlessDriver& driver, engine::Menu* menu) {
  engine::MenuItemSprite* item = itemOf(menu);
  const engine::Vec2 at = testing_support::centreOf(item);
  driver.tap(at.x, at.y);
}

// The numbers passed to createButton() are the anchor, the position and the kind, in that order:
// 1, 0, 250, 300, 1 gives anchor (1, 0), position (250, 300) and kind 1. A missing picture gives
// null, so callers must check before adding the button.
TEST_F(HomeDialogTest, ButtonKindsChooseTintAndHandler) {
  returningPlayer();
  openHome();
  openDialog();
  EXPECT_EQ(home()->createButton("no/such_picture.png", "home/button_of.png", 0, 0, 0, 0, 1),
            nullptr);

  // Kind 0: plain, no handler; kind 13 (not a button kind): tinted, no
  // handler. Neither closes the dialog.
  for (int kind : {0, 13}) {
    engine::Menu* button =
        home()->createButton("home/button_of.png", "home/button_of.png", 0, 0, 100, 300, kind);
    ASSERT_NE(button, nullptr);
    // Both states use the same picture file here, so the tint is all that tells them apart.
    EXPECT_EQ(pressedTinted(button), kind != 0) << kind;
    // createButton() does not attach the button to the dialog, so it is added here to be on screen
    // for the press.
    homeState.spriteDetail->addChild(button);
    press(driver(), button);
    EXPECT_NE(homeState.spriteDetail, nullptr) << kind;
    // Both kinds are placed at the same spot, so the first has to go before the second is pressed.
    button->removeFromParent();
  }
  EXPECT_TRUE(effectsPlayed().empty());

  // Kind 1 is the close button, anchored and placed as asked.
  engine::Menu* close =
      home()->createButton("home/button_of.png", "home/button_of.png", 1, 0, 250, 300, 1);
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(pressedTinted(close));
  EXPECT_EQ(close->getPosition(), engine::Vec2(250, 300));
  EXPECT_EQ(itemOf(close)->getAnchorPoint(), engine::Vec2(1, 0));
  homeState.spriteDetail->addChild(close);
  press(driver(), close);
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/cancel.mp3"});
}

TEST_F(HomeDialogTest, TabsAreAlwaysTintedAndThePlayTabKeepsItsSprites) {
  returningPlayer(2);
  openHome();
  for (engine::Menu* tab : {homeState.tabAction.get(), homeState.tabPlay.get(),
                            homeState.tabAchivement.get(), homeState.tabHistory.get()}) {
    EXPECT_TRUE(pressedTinted(tab));
  }
  // Compares pointers, not pictures: the tab must use the very sprites held in homeState, so a
  // change made through those fields shows on the tab.
  EXPECT_EQ(itemOf(homeState.tabPlay.get())->getNormalImage(), homeState.normalButtonTabPlay.get());
  EXPECT_EQ(itemOf(homeState.tabPlay.get())->getSelectedImage(),
            homeState.selectedButtonTabPlay.get());
  EXPECT_TRUE(homeState.normalButtonTabPlay->getTexture()->path().ends_with("tab_play_2.png"));
}

TEST_F(HomeDialogTest, SwitchedOffTabsIgnorePressesUntilTheDialogCloses) {
  returningPlayer();
  openHome();
  openDialog();
  press(driver(), homeState.tabHistory.get());
  driver().stepFrames(1);
  EXPECT_TRUE(effectsPlayed().empty());

  driver().pressBack();
  // Drops the cancel sound of the closing dialog, so the single effect expected below is the tab's
  // own click.
  clearAudio();
  press(driver(), homeState.tabHistory.get());
  driver().stepFrames(1);
  ASSERT_EQ(effectsPlayed().size(), 1u);
  EXPECT_NE(effectsPlayed()[0].find("se/click.mp3"), std::string::npos);
}

}  // namespace
}  // namespace home_testing
