// The rank-up dialog over the action detail dialog, and the back key through
// every layer of the actions menu.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "tests/scenes/home/actions_fixture.h"

namespace home_testing {
namespace {

class RankupFixture : public ActionsFixture {
 protected:
  // Action 1 with five copies at the given rank, the hero level and money set,
  // and its rank-up dialog open.
  void openRankup(int rank, unsigned long long level, unsigned long long money) {
    // Rank, level and money are written before openHome, so the screen starts out with them. Five
    // copies earn 5 a second at rank 1, and the rates the tests expect are this times the rank's
    // bonus. The sounds are dropped last, so each test hears its own presses alone.
    returningPlayer();
    ownAction(1, 5);
    setStored("action_rank_key_1", static_cast<unsigned long long>(rank));
    setStored("hero_level_key", level);
    setStored("current_money_key", money);
    openHome();
    openAction(1);
    press(kRankupButton);
    ASSERT_NE(homeState.spriteDetailRankup, nullptr);
    clearAudio();
  }
};

struct RankupCase {
  const char* name;
  int rank;
  unsigned long long level;
  unsigned long long money;
  const char* message;  // the rising message of one press
};

void PrintTo(const RankupCase& c, std::ostream* os) { *os << c.name; }

class RankupCheckTest : public RankupFixture, public ::testing::WithParamInterface<RankupCase> {};

// Action 1 needs level 3 and 150 for rank 2, level 2000 and 15,000 for rank 3.
TEST_P(RankupCheckTest, FirstFailingCheckDecidesAndRefusalsChangeNothing) {
  const RankupCase c = GetParam();
  openRankup(c.rank, c.level, c.money);
  // Taken with the dialog already open, so any difference afterwards comes from the press; a
  // refusal may not write a single key.
  const std::string before = saveDump();

  press(kRankupDo);
  EXPECT_TRUE(driver().hasText(L(c.message)));
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/itemclick_failed.mp3"});
  EXPECT_EQ(saveDump(), before);
  EXPECT_EQ(ValueManager::getActionRank(1), c.rank);
  // The exact match needs this check to come before income ticks in, so no wait belongs above it.
  EXPECT_EQ(home()->getCurrentMoney(), c.money);
}

// The first case fails both checks and must name the level, which is therefore tested first. The
// other two miss by one: 149 of 150, and level 1999 of 2000 with money to spare. The last argument
// turns each name into the test's suffix, so names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RankupCheckTest,
    ::testing::Values(RankupCase{"LevelBeforeMoney", 1, 2, 0, "BUTTON_CANT_RANKUP_BECAUSE_LESSLV"},
                      RankupCase{"MoneyOneShort", 1, 3, 149,
                                 "BUTTON_CANT_RANKUP_BECAUSE_LESSMONEY"},
                      RankupCase{"LevelOneShortOfRankThree", 2, 1999, 1'000'000,
                                 "BUTTON_CANT_RANKUP_BECAUSE_LESSLV"}),
    [](const auto& info) { return std::string(info.param.name); });

using RankupTest = RankupFixture;

TEST_F(RankupTest, FeedbackReadsOnTheDialogClearOfItsRowsAndTitleNamesTheJob) {
  openRankup(1, 3, 150);
  const auto title = [this](int rank) {
    return L("ACTION_NAME_1") + " · " + L(("RANK_" + std::to_string(rank)).c_str());
  };
  engine::Label* band = labelWithText(title(1));
  ASSERT_NE(band, nullptr);
  const engine::Rect box = worldBox(band);  // the pink band: dialog y 200 to 236
  // 259 is the world height of the dialog's lower edge, so the label must lie between 459 and 499,
  // with its centre within 1 of x 160.
  EXPECT_GE(box.getMinY(), 259 + 200);
  EXPECT_LE(box.getMaxY(), 259 + 240);
  EXPECT_NEAR(box.origin.x + box.size.width / 2, 160, 1);

  // These labels must stay readable, so both the success and the refusal message are checked
  // against them. After the first press the dialog, left open, has to change its title to rank 2,
  // and the old title may not linger.
  const std::initializer_list<engine::Label*> rows = {
      homeState.detailCurrentRankLabel.get(), homeState.detailCurrentRankBonusLabel.get(),
      homeState.detailNextRankBonusLabel.get(), homeState.detailRankupUnlockedLevelLabel.get(),
      homeState.detailRankupCostLabel.get()};
  press(kRankupDo);
  EXPECT_GE(expectFeedbackClearOf(L("BUTTON_DO_RANKUP"), rows), 15);
  EXPECT_NE(labelWithText(title(2)), nullptr);
  EXPECT_EQ(labelWithText(title(1)), nullptr);
  press(kRankupDo);
  EXPECT_GE(expectFeedbackClearOf(L("BUTTON_CANT_RANKUP_BECAUSE_LESSLV"), rows), 15);
}

TEST_F(RankupTest, ExactLevelAndMoneyPassAndTheNextPressMeetsTheNextRank) {
  openRankup(1, 3, 150);
  EXPECT_TRUE(hasLabel(L("RANK_1"), 300, 259 + 182));
  // The detail dialog is hidden under this one, not removed, so that closing can bring it back.
  EXPECT_FALSE(homeState.spriteDetail->isVisible());
  EXPECT_FALSE(homeState.detailImage->isVisible());

  press(kRankupDo);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/itemclick.mp3"});
  EXPECT_TRUE(driver().hasText(L("BUTTON_DO_RANKUP")));
  // 150 - 150 = 0: having exactly the price is enough.
  EXPECT_EQ(home()->getCurrentMoney(), 0u);
  EXPECT_EQ(stored("current_money_key"), 0u);
  EXPECT_EQ(stored("action_rank_key_1"), 2u);
  EXPECT_EQ(ValueManager::getActionRank(1), 2);
  EXPECT_EQ(textOf(homeState.detailCurrentRankLabel.get()), L("RANK_2"));
  EXPECT_EQ(textOf(homeState.detailCurrentRankBonusLabel.get()), "×2");
  EXPECT_EQ(textOf(homeState.detailNextRankBonusLabel.get()), "×20");
  EXPECT_EQ(textOf(homeState.detailRankupUnlockedLevelLabel.get()), "Lv.2,000");
  EXPECT_EQ(textOf(homeState.detailRankupCostLabel.get()), yen(15000));
  EXPECT_EQ(textOf(homeState.detailActionRankOnButton.get()), L("RANK_2"));
  // Five copies at 1 a second, times the bonus of 2.
  EXPECT_EQ(homeState.moneyRate, 10u);
  EXPECT_EQ(rateLabel(), perSecond(10));

  wait(0.5);
  clearAudio();
  press(kRankupDo);
  // Both checks fail now, with level 3 of 2,000 and no money; the level speaks first.
  EXPECT_TRUE(driver().hasText(L("BUTTON_CANT_RANKUP_BECAUSE_LESSLV")));
  EXPECT_EQ(ValueManager::getActionRank(1), 2);
}

TEST_F(RankupTest, RankFourMultipliesIncomeTenfoldAndThenRefuses) {
  openRankup(3, 5000, 15'000'000);
  // Five copies times the rank 3 bonus of 20.
  EXPECT_EQ(textOf(homeState.ActionGetMoney[0].get()), perSecond(100));
  EXPECT_EQ(rateLabel(), perSecond(100));

  press(kRankupDo);
  EXPECT_EQ(home()->getCurrentMoney(), 0u);
  EXPECT_EQ(stored("action_rank_key_1"), 4u);
  // There is no rank after 4, so the three rows about the next one show a dash instead of a
  // number.
  EXPECT_EQ(textOf(homeState.detailNextRankBonusLabel.get()), "-");
  EXPECT_EQ(textOf(homeState.detailRankupUnlockedLevelLabel.get()), "-");
  EXPECT_EQ(textOf(homeState.detailRankupCostLabel.get()), "-");
  EXPECT_EQ(textOf(homeState.ActionGetMoney[0].get()), perSecond(1000));
  EXPECT_EQ(textOf(homeState.detailGetMoneyLabel.get()), perSecond(1000));
  EXPECT_EQ(rateLabel(), perSecond(1000));
  EXPECT_EQ(homeState.moneyRate, 1000u);

  // The green button stays until the dialog is reopened; with no money left
  // the rank is what it says.
  wait(0.5);
  clearAudio();
  press(kRankupDo);
  EXPECT_TRUE(driver().hasText(L("BUTTON_CANT_RANKUP_BECAUSE_RANKMAX")));
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/itemclick_failed.mp3"});

  press(kRankupClose);
  EXPECT_EQ(homeState.spriteDetailRankup, nullptr);
  EXPECT_TRUE(homeState.spriteDetail->isVisible());
  EXPECT_TRUE(homeState.detailImage->isVisible());
  driver().stepFrames(1);
  press(kRankupButton);
  ASSERT_NE(homeState.spriteDetailRankup, nullptr);
  // Reopened at the top rank, the dialog has no rank-up text and another close button.
  EXPECT_FALSE(driver().hasText(L("BUTTON_DO_RANKUP")));
  press(kRankupMaxClose);
  EXPECT_EQ(homeState.spriteDetailRankup, nullptr);
}

TEST_F(RankupTest, BackClosesRankupThenDialogThenMenuThenQuits) {
  openRankup(1, 1, 0);
  auto& director = engine::Director::getInstance();

  // Each back removes the topmost layer and nothing under it, with a frame between presses. The
  // first three play the cancel sound; the fourth finds no layer left and ends the game.
  driver().pressBack();
  EXPECT_EQ(homeState.spriteDetailRankup, nullptr);
  ASSERT_NE(homeState.spriteDetail, nullptr);
  EXPECT_TRUE(homeState.spriteDetail->isVisible());
  driver().stepFrames(1);

  driver().pressBack();
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  ASSERT_NE(homeState.viewAction, nullptr);
  EXPECT_TRUE(homeState.closeTabAction->isEnabled());
  EXPECT_TRUE(homeState.CAN_CLEANING);
  driver().stepFrames(1);

  driver().pressBack();
  EXPECT_EQ(homeState.viewAction, nullptr);
  EXPECT_EQ(effectsPlayed(),
            (std::vector<std::string>{"se/cancel.mp3", "se/cancel.mp3", "se/cancel.mp3"}));
  EXPECT_FALSE(director.isEnded());
  driver().stepFrames(1);

  driver().pressBack();
  EXPECT_TRUE(director.isEnded());
}

}  // namespace
}  // namespace home_testing
