// A purchase saves the money held and the money earned together, so a kill
// right after it leaves books that balance.
#include <gtest/gtest.h>

#include "tests/scenes/home/actions_fixture.h"

namespace home_testing {
namespace {

using SpendSaveTest = ActionsFixture;

TEST_F(SpendSaveTest, ABuyBetweenTwoSavesKeepsEarnedMinusHeldAtWhatWasSpent) {
  returningPlayer();
  ownAction(2, 10);  // income, paid ten times a second and saved once a second
  setStored("current_money_key", 1000);
  setStored("total_money_key", 1000);
  openHome();
  wait(1.05);  // just past a save
  openAction(1);
  wait(0.5);  // half a second of income held but not yet saved
  const unsigned long long held = home()->getCurrentMoney();
  ASSERT_GT(held, stored("current_money_key")) << "the income since the save is not stored";

  press(kBuyButton);  // the first copy: 15
  ASSERT_EQ(ValueManager::getActionCount(1), 1u);
  // What the store says now is what a kill would leave.
  EXPECT_EQ(stored("current_money_key"), held - 15);
  EXPECT_EQ(stored("total_money_key") - stored("current_money_key"), 15u);
}

}  // namespace
}  // namespace home_testing
