// The history screen across a trip to the background, through the real
// application: the money it shows is saved, and the time away is credited.
#include <gtest/gtest.h>

#include "app/game_application.h"
#include "engine/http.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/story/story_scene.h"
#include "tests/scenes/history/history_fixture.h"

namespace history_testing {
namespace {

class HistoryLifecycleTest : public HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    homeState = HomeState{};
    chekedRequest = 0;
    VM::setValueULongLong("play_spot_stamina_key", 3);
    store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
  }
  void TearDown() override {
    engine::HttpClient::destroyInstance();
    HistoryFixture::TearDown();
  }

  GameApplication app_;
};

TEST_F(HistoryLifecycleTest, BackgroundSavesTheShownMoneyAndTheTimeAwayIsCredited) {
  VM::setValueULongLong("action_count_key_1", 40);  // 40 a second: 2 every 0.05 s
  VM::setValueULongLong("current_money_key", 1000);
  VM::setValueULongLong("total_money_key", 5000);
  driver().launch(app_);
  for (int i = 0; i < 10 && !showing<HomeScene>(); ++i) driver().stepFrames(1);
  ASSERT_TRUE(showing<HomeScene>());
  driver().tap(320 - 43, 35);  // the history tab
  wait(0.5);
  ASSERT_TRUE(showing<HistoryScene>());
  auto* screen = dynamic_cast<HistoryScene*>(
      engine::Director::getInstance().getRunningScene()->getChildren().front());
  wait(1.0);

  driver().enterBackground();
  EXPECT_EQ(stored("current_money_key"), screen->getCurrentMoney());
  EXPECT_EQ(stored("total_money_key"), screen->getTotalMoney());
  const unsigned long long total = screen->getTotalMoney();

  driver().moveWallClock(100);
  driver().enterForeground();
  driver().stepFrames(3);  // one tick
  EXPECT_EQ(screen->getTotalMoney(), total + 100 * 40 + 2);
  EXPECT_EQ(screen->getTotalMoneyLabel()->getString(), yen(total + 100 * 40 + 2));

  // Back out again before the next tick: the credit must survive the save.
  driver().enterBackground();
  const unsigned long long current = stored("current_money_key");
  driver().moveWallClock(100);
  driver().enterForeground();
  driver().enterBackground();
  EXPECT_EQ(stored("current_money_key"), current + 100 * 40);
  EXPECT_EQ(stored("total_money_key"), total + 100 * 40 + 2 + 100 * 40);
}

// The replay covers the history screen; its money comes back from the store.
TEST_F(HistoryLifecycleTest, TimeAwayDuringAReplayIsKept) {
  VM::setValueULongLong("action_count_key_1", 7);
  driver().launch(app_);
  for (int i = 0; i < 10 && !showing<HomeScene>(); ++i) driver().stepFrames(1);
  driver().tap(320 - 43, 35);  // the history tab
  wait(0.5);
  ASSERT_TRUE(showing<HistoryScene>());
  openedHistory();
  tapChapter(1);
  wait(1.5);
  ASSERT_TRUE(showing<StoryScene>());
  const unsigned long long atReplay = stored("current_money_key");

  driver().enterBackground();
  driver().moveWallClock(100);  // at 7 per second
  driver().enterForeground();
  for (int tap = 0; tap < 60 && showing<StoryScene>(); ++tap) {
    driver().tap(160, 40);
    wait(0.5);
  }
  wait(1.5);
  ASSERT_TRUE(showing<HistoryScene>());
  EXPECT_GE(stored("current_money_key"), atReplay + 700);
  EXPECT_LT(stored("current_money_key"), atReplay + 700 + 7 * 40);
  tapBack();
  wait(1.0);
  ASSERT_TRUE(showing<HomeScene>());
  EXPECT_GE(HomeScene::liveScreen()->getCurrentMoney(), atReplay + 700);
}

}  // namespace
}  // namespace history_testing
