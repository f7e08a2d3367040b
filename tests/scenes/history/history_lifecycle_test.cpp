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
  driver().stepFrames(3);  // one tick: at most the 2 yen of its 0.05 s
  const unsigned long long shown = screen->getTotalMoney();
  EXPECT_GE(shown, total + 100 * 40);
  EXPECT_LE(shown, total + 100 * 40 + 2);
  EXPECT_EQ(screen->getTotalMoneyLabel()->getString(), yen(shown));

  // Back out again before the next tick: the credit must survive the save.
  driver().enterBackground();
  const unsigned long long current = stored("current_money_key");
  const unsigned long long savedTotal = stored("total_money_key");
  EXPECT_GE(savedTotal, shown);
  driver().moveWallClock(100);
  driver().enterForeground();
  driver().enterBackground();
  EXPECT_EQ(stored("current_money_key"), current + 100 * 40);
  EXPECT_EQ(stored("total_money_key"), savedTotal + 100 * 40);
}

// The replay covers the history screen: the seconds it covers are paid when it
// pops, the time away inside them once, as time away.
TEST_F(HistoryLifecycleTest, TheSecondsOfAReplayArePaidAndTimeAwayInsideThemOnce) {
  VM::setValueULongLong("action_count_key_1", 1000);  // 50 a tick
  driver().launch(app_);
  for (int i = 0; i < 10 && !showing<HomeScene>(); ++i) driver().stepFrames(1);
  driver().tap(320 - 43, 35);  // the history tab
  wait(0.5);
  ASSERT_TRUE(showing<HistoryScene>());
  HistoryScene* screen = openedHistory();
  tapChapter(1);
  const unsigned long long shown = screen->getCurrentMoney();
  const double since = engine::Director::getInstance().getTotalTime();
  wait(1.5);
  ASSERT_TRUE(showing<StoryScene>());

  driver().enterBackground();
  driver().moveWallClock(100);
  driver().enterForeground();
  for (int frame = 0; frame < 60 * 60 && showing<StoryScene>(); ++frame) {
    if (frame % 30 == 0) driver().tap(160, 40);
    driver().stepFrames(1);
  }
  ASSERT_TRUE(showing<HistoryScene>());
  const double covered = engine::Director::getInstance().getTotalTime() - since;
  ASSERT_GT(covered, 5.0);
  const auto expected = 100 * 1000 + static_cast<unsigned long long>(1000 * covered) + shown;
  EXPECT_GE(screen->getCurrentMoney(), expected - 50);
  EXPECT_LE(screen->getCurrentMoney(), expected + 50);
  EXPECT_EQ(stored("current_money_key"), screen->getCurrentMoney());
  EXPECT_EQ(screen->getTotalMoneyLabel()->getString(), yen(screen->getTotalMoney()));

  tapBack();
  wait(1.0);
  ASSERT_TRUE(showing<HomeScene>());
  EXPECT_GE(HomeScene::liveScreen()->getCurrentMoney(), expected - 50);
}

}  // namespace
}  // namespace history_testing
