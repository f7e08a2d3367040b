// The actions menu, the action detail dialog and buying copies.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "scenes/story/story_scene.h"
#include "tests/scenes/home/actions_fixture.h"

namespace home_testing {
namespace {

std::string picture(engine::Sprite* sprite) {
  return sprite && sprite->getTexture() ? sprite->getTexture()->path() : "<none>";
}

// The size check has to come first: the sizes are unsigned, so a suffix longer than the text would
// make the subtraction wrap and compare() throw. Matching the tail leaves the folder in front of a
// picture's path out of the tests.
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Shared by the plain tests and the parameterised ones below. The helper returns void because the
// ASSERT_ macros need it. A failed one leaves the helper alone, and the calling test runs on.
class ActionsTest : public ActionsFixture {
 protected:
  // Taps through the pushed chapter until it has popped back (bounded).
  void readPushedChapter() {
    wait(1.2);
    ASSERT_TRUE(showing<StoryScene>());
    // The first 21 taps come a frame apart and later ones half a second apart, which leaves slower
    // parts of the chapter time to react. With 80 taps the loop gives up after about 21/60 + 59 *
    // 0.5 = 29.85 s, so a chapter that hangs fails the check below instead of blocking the run.
    for (int tap = 0; tap < 80 && showing<StoryScene>(); ++tap) {
      driver().tap(160, 40);
      wait(tap > 20 ? 0.5 : 1.0 / 60);
    }
    ASSERT_FALSE(showing<StoryScene>());
  }
};

// With three copies of action 1 and none of the others, one opening of the menu shows both looks
// of a row. Comparing the whole list of effects also fails on a second sound, not just on a
// missing one.
TEST_F(ActionsTest, MenuShowsOwnedAndUnknownRowsAndClosesFromItsTab) {
  returningPlayer();
  ownAction(1, 3);
  openHome();
  press(kActionTab);

  ASSERT_NE(homeState.viewAction, nullptr);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/click.mp3"});
  EXPECT_TRUE(hasLabel(L("ACTION"), 43, 242));
  EXPECT_FALSE(homeButtonsEnabled());
  // The top of the list shows first: row 1 hangs from the window's top edge.
  EXPECT_FLOAT_EQ(rowItem(1)->convertToWorldSpace(engine::Vec2(0, 75)).y, 211);
  EXPECT_TRUE(driver().hasText(L("ACTION_NAME_1")));
  EXPECT_TRUE(driver().hasText("×3"));
  // The row shows the income of the copies together: three copies at 1 a second each.
  EXPECT_TRUE(driver().hasText(perSecond(3)));
  EXPECT_TRUE(driver().hasText(L("UNKNOWN")));
  // The label arrays count from 0, so [1] is row 2. An unowned row has its labels but hides them,
  // and rowItem() depends on that, since it reaches a row through its count label.
  EXPECT_FALSE(homeState.ActionCountLabel[1]->isVisible());
  EXPECT_FALSE(homeState.ActionGetMoney[1]->isVisible());
  for (int id = 1; id <= 14; ++id) {
    EXPECT_EQ(rowItem(id)->getParent()->getGlobalZOrder(), -1) << id;
    EXPECT_TRUE(
        endsWith(picture(dynamic_cast<engine::Sprite*>(
                     dynamic_cast<engine::MenuItemSprite*>(rowItem(id))->getNormalImage())),
                 id == 1 ? "action_list_1_act.png" : "action_list_" + std::to_string(id) + ".png"))
        << id;
  }

  clearAudio();
  press({43, 265});  // the close area over the panel's tab
  EXPECT_EQ(homeState.viewAction, nullptr);
  EXPECT_FALSE(driver().hasText(L("ACTION_NAME_1")));
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/cancel.mp3"});
  EXPECT_TRUE(homeButtonsEnabled());
}

// An action without copies hides its name, income and description behind the same text and still
// tells its price. The dialog also switches off the menu's close area, so the menu can't be closed
// from under it.
TEST_F(ActionsTest, UnknownActionDialogShowsItsPriceOnly) {
  openWithMoney(0);
  openAction(3);

  ASSERT_NE(homeState.spriteDetail, nullptr);
  EXPECT_EQ(homeState.selectedActionId, 3);
  EXPECT_FALSE(homeState.CAN_CLEANING);
  EXPECT_FALSE(homeState.closeTabAction->isEnabled());
  EXPECT_TRUE(endsWith(picture(homeState.spriteDetail.get()), "home/action/view_action.png"));
  EXPECT_TRUE(endsWith(picture(homeState.detailImage.get()), "home/action/action_large_3.png"));
  EXPECT_EQ(textOf(homeState.detailActionNameLabel.get()), L("UNKNOWN"));
  EXPECT_EQ(textOf(homeState.detailGetMoneyLabel.get()), L("UNKNOWN"));
  EXPECT_EQ(textOf(homeState.detailActionDescription.get()), L("UNKNOWN"));
  EXPECT_EQ(textOf(homeState.detailGetActionCostLabel.get()), yen(1600));
  // The two buttons are absent in different ways: this one exists and is hidden, while the rank-up
  // button is not created, so its pointer must be tested before use.
  EXPECT_FALSE(homeState.detailTwitterButton->isVisible());
  EXPECT_EQ(homeState.detailActionRankOnButton, nullptr);
  EXPECT_FALSE(driver().hasText(L("BUTTON_RANKUP")));

  // No rank-up button: its place does nothing.
  clearAudio();
  press(kRankupButton);
  EXPECT_EQ(homeState.spriteDetailRankup, nullptr);
  EXPECT_TRUE(effectsPlayed().empty());
}

class ActionTwoPriceTest : public ActionsTest,
                           public ::testing::WithParamInterface<unsigned long long> {};

TEST_P(ActionTwoPriceTest, FollowsTheCopiesOwned) {
  // Indexed by the copies already owned. Each price is the one before times 1.15 with the fraction
  // dropped: 276 * 1.15 = 317.4 gives 317, and 317 * 1.15 = 364.55 gives 364. Raising 240 in one
  // go, 240 * 1.15^3 = 365.01, would give 365, so the rounding at each step matters.
  const unsigned long long prices[] = {240, 276, 317, 364, 418};
  const unsigned long long copies = GetParam();
  ownAction(2, copies);
  openWithMoney(0);
  openAction(2);
  EXPECT_EQ(textOf(homeState.detailGetActionCostLabel.get()), yen(prices[copies]));
}

// Range leaves out its end, so the copies run from 0 to 4 and match the five prices. A wider range
// needs more prices, as the index is not checked.
INSTANTIATE_TEST_SUITE_P(Copies, ActionTwoPriceTest, ::testing::Range(0ULL, 5ULL));

// The first copy of action 1 costs 15, so 14 is the largest sum that must be refused.
TEST_F(ActionsTest, OneMoneyShortIsRefusedAndChangesNothing) {
  openWithMoney(14);
  openAction(1);
  // Taken once the dialog is open, so anything saved on the way there is left out. Comparing the
  // whole store catches a write to any key, not just to money and count.
  const std::string before = saveDump();
  clearAudio();

  press(kBuyButton);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/itemclick_failed.mp3"});
  EXPECT_TRUE(driver().hasText(L("BUTTON_CANT_ACTION")));
  EXPECT_EQ(saveDump(), before);
  EXPECT_EQ(ValueManager::getActionCount(1), 0u);
  EXPECT_EQ(home()->getCurrentMoney(), 14u);
  wait(0.5);  // the message rises and goes
  EXPECT_FALSE(driver().hasText(L("BUTTON_CANT_ACTION")));
  EXPECT_FALSE(showing<StoryScene>());
}

// One copy is owned beforehand because a first purchase would push the story over the dialog. The
// 20 held pays for one copy and not for a second, so a single dialog shows both messages.
TEST_F(ActionsTest, BuyFeedbackReadsOnTheDialogClearOfItsRows) {
  ownAction(1, 1);
  openWithMoney(20);
  openAction(1);
  // These pointers are taken before the purchase and used after it, so the dialog has to refresh
  // its labels in place rather than replace them. The named list keeps its array alive for both
  // calls.
  const std::initializer_list<engine::Label*> rows = {
      homeState.detailActionDescription.get(), homeState.detailActionCountLabel.get(),
      homeState.detailGetMoneyLabel.get(), homeState.detailGetActionCostLabel.get()};
  press(kBuyButton);  // 17: bought
  // The helper returns 0 without failing when the message never appears, so the lower bound is
  // what proves that its checks ran. It also steps the frames until the message has gone, which
  // leaves the dialog clear for the next press.
  EXPECT_GE(expectFeedbackClearOf(L("BUTTON_DO_ACTION"), rows), 15);
  press(kBuyButton);  // 19 for the next copy, 3 in hand
  EXPECT_GE(expectFeedbackClearOf(L("BUTTON_CANT_ACTION"), rows), 15);
}

TEST_F(ActionsTest, FirstPurchasePlaysTheChapterThenReopensTheOwnedDialog) {
  std::vector<std::string> lines;
  // The sink is in place before the home screen opens, so opening must log nothing if the single
  // line expected below is to match.
  engine::setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); });
  openWithMoney(15);
  openAction(1);
  press(kBuyButton);
  // Removed before the story runs, to keep the chapter's own lines out. The sink also refers to a
  // local vector and must not outlive it.
  engine::setLogSink(nullptr);

  // The payment and the new count are checked in memory and in the store before the story is read,
  // so the purchase is already saved while the chapter plays.
  EXPECT_EQ(home()->getCurrentMoney(), 0u);
  EXPECT_EQ(stored("current_money_key"), 0u);
  EXPECT_EQ(stored("action_count_key_1"), 1u);
  EXPECT_EQ(ValueManager::getActionCount(1), 1u);
  EXPECT_EQ(store().getIntegerForKey("heroine_bubble_id_key"), 1);
  EXPECT_EQ(store().getIntegerForKey("for_story_action_id_key"), 1);
  EXPECT_TRUE(store().getBoolForKey("is_first_show_story_key"));
  EXPECT_EQ(lines, std::vector<std::string>{"初回"});
  // Income waits for the step after the story.
  EXPECT_EQ(homeState.moneyRate, 0u);

  readPushedChapter();
  // Right after the pop the dialog still has its unowned picture. The step that rebuilds it comes
  // a second later, hence the 1.1 s wait below.
  EXPECT_TRUE(endsWith(picture(homeState.spriteDetail.get()), "home/action/view_action.png"));
  wait(1.1);
  ASSERT_NE(homeState.viewAction, nullptr);
  ASSERT_NE(homeState.spriteDetail, nullptr);
  EXPECT_TRUE(endsWith(picture(homeState.spriteDetail.get()), "home/action/view_action_act.png"));
  EXPECT_TRUE(endsWith(picture(homeState.detailImage.get()), "home/action/action_large_1_act.png"));
  EXPECT_TRUE(endsWith(picture(homeState.fieldBg.get()), "home/field/field_bg_1.png"));
  EXPECT_TRUE(endsWith(picture(homeState.fieldBgFooter.get()), "home/field/field_bg_footer_1.png"));
  EXPECT_EQ(textOf(homeState.detailActionNameLabel.get()), L("ACTION_NAME_1"));
  EXPECT_EQ(textOf(homeState.detailGetMoneyLabel.get()), perSecond(1));
  EXPECT_TRUE(homeState.detailTwitterButton->isVisible());
  EXPECT_NE(homeState.detailActionRankOnButton, nullptr);
  EXPECT_TRUE(homeState.ActionCountLabel[0]->isVisible());
  EXPECT_EQ(homeState.moneyRate, 1u);
  EXPECT_EQ(rateLabel(), perSecond(1));
  // Action 1 is not one of those that bring up the review prompt; FirstPurchaseReviewTest covers
  // the ones that do.
  EXPECT_EQ(homeState.spriteDetailReview, nullptr);
  EXPECT_FALSE(homeButtonsEnabled());
  EXPECT_FALSE(homeState.closeTabAction->isEnabled());
}

// What the player does in the second between the story's pop and the step
// that shows the bought action as owned.
enum class Meanwhile { kCloseDialog, kOpenAnotherAction, kLeaveForThePlayMenu };

class AfterTheStoryTest : public ActionsTest, public ::testing::WithParamInterface<Meanwhile> {};

// The step must bring the field and the income up to date whatever is open by then, but may show
// the dialog only while the actions menu is still there.
TEST_P(AfterTheStoryTest, StepShowsTheBoughtActionWithoutReopeningOverAnotherMenu) {
  openWithMoney(15);
  openAction(1);
  press(kBuyButton);
  readPushedChapter();
  ASSERT_EQ(homeState.moneyRate, 0u);  // the step is still to come
  driver().pressBack();                // the unknown dialog
  driver().stepFrames(1);
  // kCloseDialog takes neither branch: the menu stays open with no dialog over it.
  if (GetParam() == Meanwhile::kOpenAnotherAction) pressRow(2);
  if (GetParam() == Meanwhile::kLeaveForThePlayMenu) {
    driver().pressBack();  // the actions menu
    driver().stepFrames(1);
    press({121, 30});  // the play tab
    ASSERT_NE(homeState.viewPlay, nullptr);
  }
  wait(1.1);

  EXPECT_TRUE(endsWith(picture(homeState.fieldBg.get()), "home/field/field_bg_1.png"));
  EXPECT_EQ(homeState.moneyRate, 1u);
  EXPECT_EQ(rateLabel(), perSecond(1));
  // Without the actions menu there is nothing to reopen the dialog over, so the play menu stays as
  // the player left it.
  if (GetParam() == Meanwhile::kLeaveForThePlayMenu) {
    EXPECT_EQ(homeState.viewAction, nullptr);
    EXPECT_NE(homeState.viewPlay, nullptr);
    EXPECT_EQ(homeState.spriteDetail, nullptr);
    return;
  }
  // Both remaining cases end on the dialog of action 1, even when the player has opened that of
  // action 2 in the meantime.
  ASSERT_NE(homeState.spriteDetail, nullptr);
  EXPECT_EQ(homeState.selectedActionId, 1);
  EXPECT_TRUE(endsWith(picture(homeState.spriteDetail.get()), "home/action/view_action_act.png"));
  EXPECT_EQ(textOf(homeState.detailActionNameLabel.get()), L("ACTION_NAME_1"));
  EXPECT_EQ(textOf(homeState.ActionCountLabel[0].get()), "×1");
  EXPECT_TRUE(homeState.ActionCountLabel[0]->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Actions, AfterTheStoryTest,
                         ::testing::Values(Meanwhile::kCloseDialog, Meanwhile::kOpenAnotherAction,
                                           Meanwhile::kLeaveForThePlayMenu),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores. Each branch
                           // builds a std::string so that the lambda has one return type, and the
                           // default covers the play menu case and leaves no path without a value.
                           switch (info.param) {
                             case Meanwhile::kCloseDialog:
                               return std::string("DialogClosed");
                             case Meanwhile::kOpenAnotherAction:
                               return std::string("AnotherActionOpened");
                             default:
                               return std::string("PlayMenuOpened");
                           }
                         });

struct ReviewCase {
  int id;
  bool answered;  // "is_review_get_of_key"
  // Expected result: whether the prompt stands over the reopened dialog.
  bool prompt;
};

// googletest finds this through the namespace of the type, so it has to stay beside the struct.
// Action 13 already answered prints as "13+".
void PrintTo(const ReviewCase& c, std::ostream* os) { *os << c.id << (c.answered ? "+" : ""); }

class FirstPurchaseReviewTest : public ActionsTest,
                                public ::testing::WithParamInterface<ReviewCase> {};

TEST_P(FirstPurchaseReviewTest, PromptOpensOverTheReopenedDialogOnlyWhileUnanswered) {
  const ReviewCase c = GetParam();
  returningPlayer();
  store().setBoolForKey("is_review_get_of_key", c.answered);
  // Exactly the price of the first copy, asked of ValueManager so that the purchase goes through
  // whatever the action costs.
  setStored("current_money_key", ValueManager::getActionCost(c.id));
  openHome();
  press(kActionTab);
  // A row outside the list's window ignores presses, so it is scrolled into view first. The check
  // on selectedActionId then makes sure that the right dialog is open before the money is spent.
  scrollToRow(c.id);
  pressRow(c.id);
  ASSERT_EQ(homeState.selectedActionId, c.id);
  press(kBuyButton);
  readPushedChapter();
  wait(1.1);

  ASSERT_NE(homeState.spriteDetail, nullptr);
  EXPECT_EQ(homeState.spriteDetailReview != nullptr, c.prompt);
  // The prompt hides the dialog beneath it but does not close it, so the pointer stays set in both
  // outcomes.
  EXPECT_EQ(homeState.spriteDetail->isVisible(), !c.prompt);
}

INSTANTIATE_TEST_SUITE_P(Actions, FirstPurchaseReviewTest,
                         ::testing::Values(ReviewCase{8, false, true}, ReviewCase{11, false, true},
                                           ReviewCase{13, false, true}, ReviewCase{13, true, false},
                                           ReviewCase{7, false, false}),
                         [](const auto& info) {
                           return "Action" + std::to_string(info.param.id) +
                                  (info.param.answered ? "Answered" : "");
                         });

// With one copy owned the purchase skips the story, so there is no delayed step: the dialog, the
// row and the income are all checked straight after the press, with no wait.
TEST_F(ActionsTest, RepeatPurchaseRefreshesDialogRowAndIncomeInTheSameFrame) {
  returningPlayer();
  ownAction(2, 1);
  setStored("current_money_key", 1000);
  openHome();
  openAction(2);
  std::vector<std::string> lines;
  engine::setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); });
  press(kBuyButton);
  engine::setLogSink(nullptr);

  EXPECT_EQ(lines, std::vector<std::string>{"初回以外"});
  // The second copy costs 276, which leaves 724. An exact sum also means that no income may be
  // paid between opening the screen and this press.
  EXPECT_EQ(home()->getCurrentMoney(), 1000u - 276u);
  EXPECT_EQ(stored("current_money_key"), 1000u - 276u);
  EXPECT_EQ(stored("action_count_key_2"), 2u);
  EXPECT_EQ(textOf(homeState.detailActionCountLabel.get()), "×2");
  // Two copies at 10 a second each.
  EXPECT_EQ(textOf(homeState.detailGetMoneyLabel.get()), perSecond(20));
  EXPECT_EQ(textOf(homeState.detailGetActionCostLabel.get()), yen(317));
  EXPECT_EQ(textOf(homeState.ActionCountLabel[1].get()), "×2");
  EXPECT_EQ(textOf(homeState.ActionGetMoney[1].get()), perSecond(20));
  EXPECT_EQ(homeState.moneyRate, 20u);
  EXPECT_EQ(rateLabel(), perSecond(20));
  EXPECT_TRUE(driver().hasText(L("BUTTON_DO_ACTION")));
  EXPECT_FALSE(showing<StoryScene>());

  // 20 a second pays 2 every 0.1 s from now on.
  const unsigned long long spent = home()->getCurrentMoney();
  wait(2.0);
  const unsigned long long earned = home()->getCurrentMoney() - spent;
  // Two seconds hold 20 payments of 2, so 40 at most. The lower bound allows for one payment
  // falling just outside the wait.
  EXPECT_GE(earned, 38u);
  EXPECT_LE(earned, 40u);
}

TEST_F(ActionsTest, RowOutOfTheWindowIgnoresPressesAboveTheLine) {
  openWithMoney(0);
  press(kActionTab);
  driver().drag(160, 40, 160, 200, 0.5);
  wait(2.0);  // any fling and bounce settle
  const engine::Vec2 row1 = rowCentre(1);
  // Makes sure that the drag has carried the row past the line; otherwise the press below would
  // prove nothing. A touch at 230 is the highest at which OpenMenuTest still finds isOpenMenu set.
  ASSERT_GT(row1.y, 230);
  clearAudio();

  press(row1);
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  // Counts the click alone, because the press may reach whatever else lies at that height and set
  // off its sound.
  EXPECT_EQ(countEffects("se/click.mp3"), 0);

  // Scrolled back inside the window, the same row opens its dialog.
  scrollToRow(1);
  pressRow(1);
  ASSERT_NE(homeState.spriteDetail, nullptr);
  EXPECT_EQ(homeState.selectedActionId, 1);

  // With a dialog open the row, seen through the dim layer, does nothing.
  engine::Sprite* dialog = homeState.spriteDetail.get();
  clearAudio();
  pressRow(1);
  // The same pointer shows that the dialog was neither closed nor built anew.
  EXPECT_EQ(homeState.spriteDetail, dialog);
  EXPECT_TRUE(effectsPlayed().empty());
}

// Each stage notes the number of cached textures before the next one opens, and closing has to
// return to exactly that number. A picture still held makes the count too high, and one dropped
// too early makes it too low.
TEST_F(ActionsTest, ClosingTheMenuAndTheDialogLetsTheirPicturesGo) {
  openWithMoney(0);
  auto& cache = engine::Director::getInstance().getTextureCache();
  const std::size_t home = cache.count();

  press(kActionTab);
  EXPECT_GT(cache.count(), home);
  const std::size_t menu = cache.count();
  pressRow(1);
  EXPECT_GT(cache.count(), menu);
  press(kDialogClose);
  // The pictures are counted two frames after the close, so their release may take that long.
  driver().stepFrames(2);
  EXPECT_EQ(cache.count(), menu);
  press({43, 265});
  driver().stepFrames(2);
  EXPECT_EQ(cache.count(), home);
}

}  // namespace
}  // namespace home_testing
