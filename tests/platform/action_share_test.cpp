// The action detail dialog's share button, heard by the record-only double of
// the platform layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/menu.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "tests/platform/test_jvm.h"
#include "tests/support/action_rows.h"
#include "tests/support/game_fixture.h"
#include "text/localized_string.h"

namespace {

using testing_support::centreOf;

using ActionShareTest = testing_support::GameFixture;

// Follows one share from tap to platform call: open the actions tab, bring the row into view, open
// its detail dialog, press its button, then compare what the Java side recorded.
TEST_F(ActionShareTest, TheTweetCarriesTheTotalMoneyAndAFilledLink) {
  JNIEnv* env = test_jvm::start(ZARNET_TEST_JAVA_FULL);
  ASSERT_NE(env, nullptr);
  // The state is global, so a button pointer left by an earlier scene must not pass the check
  // below.
  homeState = HomeState{};
  store().setBoolForKey("is_not_first_now_key", true);
  ValueManager::setValueULongLong("action_count_key_2", 1);
  ValueManager::setValueULongLong("total_money_key", 1234567);
  runScene(HomeScene::createScene());
  // Discards calls recorded while the scene started, so the last check sees only the share.
  test_jvm::takeCalls(env, test_jvm::kActivity);

  driver().tap(43, 30);  // the actions tab
  driver().stepFrames(1);
  testing_support::scrollToActionRow(driver(), 2);
  // The centre is asked for after scrolling, when the row is in its final place.
  const engine::Vec2 row = testing_support::actionRowCentre(2);
  driver().tap(row.x, row.y);
  driver().stepFrames(1);
  // Stops the test here, because the next line dereferences the button.
  ASSERT_NE(homeState.detailTwitterButton, nullptr);
  const engine::Vec2 share = centreOf(homeState.detailTwitterButton->getChildren().front());
  driver().tap(share.x, share.y);

  // Built from the same string table as the dialog, so the test checks how the pieces are joined
  // and not their wording.
  const std::string text = std::string(LocalizedString("SHARE_HASH_TAG", "")) + " \n" +
                           LocalizedString("SHARE_TEXT_ACTION_2_FRONT", "") + "1,234,567 " +
                           "https://zarnet.example/en/action/2";
  // A list with one entry also proves that the tap shared only once.
  EXPECT_EQ(test_jvm::takeCalls(env, test_jvm::kActivity),
            std::vector<std::string>{"tweet \"" + text + "\" <null> false"});
}

}  // namespace
