// The welcome back: what a launch or a return from the background paid for
// the time away, told on the home screen for a few seconds, never when
// nothing was paid.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/director.h"
#include "engine/label.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/story/story_scene.h"
#include "tests/app/launch_fixture.h"

namespace {

class WelcomeBackTest : public app_testing::LaunchFixture {
 protected:
  // The text of the welcome back on screen; "" when none shows.
  std::string shown() {
    auto* label = dynamic_cast<engine::Label*>(driver().findNode("awayMoneyLabel"));
    return label && label->isVisibleInTree() && label->getOpacity() > 0 ? label->getString() : "";
  }
  static std::string told(unsigned long long paid) { return HomeScene::awayMoneyText(paid); }
};

TEST_F(WelcomeBackTest, ALaunchTellsWhatTheTimeAwayPaidForAFewSeconds) {
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime) - 600);
  ValueManager::setValueULongLong("action_count_key_1", 10);
  ValueManager::setValueULongLong("current_money_key", 500);
  ASSERT_NE(launchToHome(), nullptr);
  const unsigned long long paid = stored("current_money_key") - 500;
  EXPECT_EQ(paid, 6000u);
  EXPECT_EQ(shown(), told(paid));
  EXPECT_EQ(told(6000), "+¥6,000 while you were away");
  driver().advance(2.5);
  EXPECT_EQ(shown(), told(paid));
  driver().advance(2.0);
  EXPECT_EQ(shown(), "");
}

TEST_F(WelcomeBackTest, ADialogOpenedMeanwhileIsNeverCoveredByIt) {
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime) - 600);
  ValueManager::setValueULongLong("action_count_key_1", 10);
  ValueManager::setValueULongLong("of_count_key", 1);
  ASSERT_NE(launchToHome(), nullptr);
  ASSERT_NE(shown(), "");
  driver().tap(290, 194);  // the Of dialog
  driver().stepFrames(2);
  ASSERT_NE(homeState.detailBackGround, nullptr);
  EXPECT_EQ(shown(), "");
  driver().pressBack();  // closed while the message still has time
  driver().stepFrames(2);
  EXPECT_EQ(homeState.detailBackGround, nullptr);
  EXPECT_EQ(shown(), told(6000));
}

TEST_F(WelcomeBackTest, NothingPaidTellsNothing) {
  // No income; a first launch; a saved time ahead of the clock.
  struct Case {
    const char* name;
    int savedTime;
    unsigned long long copies;
  };
  const Case cases[] = {
      {"no job owned", static_cast<int>(kStartTime) - 600, 0},
      {"never saved", 1, 10},
      {"saved time ahead", static_cast<int>(kStartTime) + 600, 10},
  };
  for (const Case& c : cases) {
    store().setIntegerForKey("save_back_ground_time_key", c.savedTime);
    ValueManager::setValueULongLong("action_count_key_1", c.copies);
    ASSERT_NE(launchToHome(), nullptr) << c.name;
    EXPECT_EQ(shown(), "") << c.name;
    engine::Director::reset();
    homeState = HomeState{};
    chekedRequest = 0;
    ValueManager::setActionCount(1, 0);
  }
}

TEST_F(WelcomeBackTest, AReturnTellsItsOwnCreditEvenNearTheTopOfMoney) {
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
  ValueManager::setValueULongLong("action_count_key_1", 7);
  ASSERT_NE(launchToHome(), nullptr);
  EXPECT_EQ(shown(), "");

  driver().enterBackground();
  const unsigned long long before = stored("current_money_key");
  driver().moveWallClock(100);
  driver().enterForeground();
  driver().stepFrames(1);
  EXPECT_EQ(stored("current_money_key") - before, 700u);
  EXPECT_EQ(shown(), told(700));

  // Money a little short of the top: the credit stops there, and so does the text.
  driver().enterBackground();
  const unsigned long long top = std::numeric_limits<unsigned long long>::max();
  ValueManager::setValueULongLong("current_money_key", top - 50);
  driver().moveWallClock(100);
  driver().enterForeground();
  driver().stepFrames(1);
  EXPECT_EQ(stored("current_money_key"), top);
  EXPECT_EQ(shown(), told(50));

  // A return at once pays nothing and tells nothing new.
  driver().advance(5.0);
  driver().enterBackground();
  driver().enterForeground();
  driver().stepFrames(1);
  EXPECT_EQ(shown(), "");
}

TEST_F(WelcomeBackTest, AReturnUnderAChapterIsToldWhenHomeShowsAgainAndNotByALaterHome) {
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
  ValueManager::setValueULongLong("action_count_key_1", 7);
  ASSERT_NE(launchToHome(), nullptr);
  store().setIntegerForKey("for_story_action_id_key", 1);
  store().setBoolForKey("is_first_show_story_key", false);
  engine::Director::getInstance().pushScene(StoryScene::createScene(), 0.1f);
  driver().advance(0.5);

  driver().enterBackground();
  driver().moveWallClock(100);
  driver().enterForeground();
  driver().stepFrames(1);
  engine::Director::getInstance().popScene();
  driver().advance(0.5);
  EXPECT_EQ(shown(), told(700));
  driver().advance(5.0);
  // The credit is told once: a new home screen says nothing.
  engine::Director::getInstance().replaceScene(HomeScene::createScene());
  driver().advance(0.5);
  EXPECT_EQ(shown(), "");
}

}  // namespace
