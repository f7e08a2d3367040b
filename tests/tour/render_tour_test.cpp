// Every screen draws the same pixels whether draws hidden under opaque
// pictures are left out or not: home, its menus and a dialog, a date, the
// achievement list scrolled, the history, a story chapter and the title.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/director.h"
#include "engine/menu.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "scenes/achievement/achievement_scene.h"
#include "scenes/history/history_scene.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/play/play_scene.h"
#include "scenes/story/story_scene.h"
#include "scenes/title/title_scene.h"
#include "tests/support/action_rows.h"
#include "tests/support/game_fixture.h"

namespace testing_support {
namespace {

// Steps a scene to a chosen moment, then compares two renderings of that one frame; attachRenderer
// must run before the first comparison.
class RenderTour : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // homeState is shared by the whole program, so pointers and ids left by an earlier test are
    // dropped here.
    homeState = HomeState{};
  }
  // The scene class is looked for in the running scene's first child, not in the scene itself;
  // without a scene or a child the answer is false.
  template <class T>
  bool showing() {
    auto* scene = engine::Director::getInstance().getRunningScene();
    return scene && !scene->getChildren().empty() &&
           dynamic_cast<T*>(scene->getChildren().front()) != nullptr;
  }
  void attachRenderer() {
    engine::Director::getInstance().setRenderer(engine::Renderer::createOffscreen(640, 1136));
  }
  void tapAndWait(float x, float y, double seconds) {
    driver().tap(x, y);
    wait(seconds);
  }
  void tapCentre(engine::Node* node) {
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_NE(node, nullptr);
    const engine::Vec2 at = centreOf(node);
    tapAndWait(at.x, at.y, 0.2);
  }
  // The current frame drawn both ways must give the same PNG bytes.
  void sameBothWays(const char* where) {
    // No time is stepped between the two renderings, so animations stand still and only the
    // occlusion setting differs.
    engine::Renderer& renderer = *engine::Director::getInstance().getRenderer();
    renderer.renderFrame();
    const std::string with = shot(renderer, "with.png");
    renderer.setOcclusion(false);
    renderer.renderFrame();
    const std::string without = shot(renderer, "without.png");
    // Switched back on so that later frames and the next comparison start from the same setting.
    renderer.setOcclusion(true);
    // Two failed saves would both give an empty string and compare equal, so emptiness is checked
    // on its own.
    EXPECT_FALSE(with.empty()) << where;
    // Comparing inside EXPECT_TRUE keeps the raw PNG bytes out of the failure message.
    EXPECT_TRUE(with == without) << where;
  }
  std::string shot(engine::Renderer& renderer, const std::string& name) {
    const std::string path = dir_.file(name);
    // A failed save gives an empty string, which sameBothWays reports as a failure.
    if (!renderer.savePng(path)) return "";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  TempDir dir_;
};

TEST_F(RenderTour, EveryScreenTheSameWithAndWithoutOcclusion) {
  store().setBoolForKey("is_not_first_now_key", true);
  store().setBoolForKey("key_is_first_wake_setting_music", true);
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
  ValueManager::setValueULongLong("play_spot_stamina_key", 3);
  ValueManager::setValueULongLong("current_money_key", 1'000'000);
  // Actions 1 to 6 get a count of 3 and the rest 0, so the menus are drawn with both kinds of row.
  for (int id = 1; id <= ValueManager::kActionCount; ++id) {
    ValueManager::setValueULongLong(ValueManager::keyWithId("action_count_key_", id).c_str(),
                                    id <= 6 ? 3 : 0);
  }
  runScene(HomeScene::createScene());
  attachRenderer();
  wait(0.5);
  sameBothWays("home");

  tapAndWait(43, 30, 0.5);  // actions
  ASSERT_NE(homeState.viewAction, nullptr);
  sameBothWays("actions menu");
  const engine::Vec2 row = actionRowCentre(1);
  tapAndWait(row.x, row.y, 0.5);
  sameBothWays("action dialog");
  // Back is pressed until the menu is gone, since the dialog above it may take a press first; the
  // limit of three keeps a stuck menu from looping forever.
  for (int i = 0; i < 3 && homeState.viewAction; ++i) {
    driver().pressBack();
    wait(0.3);
  }

  tapAndWait(121, 30, 0.5);  // dates
  ASSERT_NE(homeState.viewPlay, nullptr);
  sameBothWays("play menu");
  auto* list = dynamic_cast<engine::ScrollView*>(homeState.viewPlay->getChildren().front());
  ASSERT_NE(list, nullptr);
  tapCentre(list->getContainer()->getChildren().at(0)->getChildren().front());
  ASSERT_NE(homeState.buttonPlay, nullptr);
  tapCentre(homeState.buttonPlay->getChildren().front());
  // One second in, the date is still running; the 12 seconds after the comparison let it finish
  // and return home.
  wait(1.0);
  ASSERT_TRUE(showing<PlayScene>());
  sameBothWays("date");
  wait(12.0);
  ASSERT_TRUE(showing<HomeScene>());
  for (int i = 0; i < 3 && (homeState.spriteDetail || homeState.viewPlay); ++i) {
    driver().pressBack();  // the date's result, then the menu
    wait(0.3);
  }
  // The menu must be gone before the next tap, which is meant for the home screen.
  ASSERT_EQ(homeState.viewPlay, nullptr);

  tapAndWait(320 - 121, 35, 0.6);  // achievements
  ASSERT_TRUE(showing<AchievementScene>());
  // A drag of 300 units in 0.2 seconds, drawn 0.1 seconds after it ends, to catch the list away
  // from its resting position.
  driver().drag(160, 100, 160, 400, 0.2);
  wait(0.1);
  sameBothWays("achievements scrolling");
  tapAndWait(320 - 43, 30, 0.6);
  ASSERT_TRUE(showing<HomeScene>());

  tapAndWait(320 - 43, 35, 0.6);  // history
  ASSERT_TRUE(showing<HistoryScene>());
  sameBothWays("history");
  driver().pressBack();
  wait(0.6);
  ASSERT_TRUE(showing<HomeScene>());
}

TEST_F(RenderTour, TitleAndStoryTheSameWithAndWithoutOcclusion) {
  runScene(TitleScene::createScene());
  attachRenderer();
  wait(1.0);
  sameBothWays("title");
  // Stops as soon as the story shows, so no further tap turns its first page before the
  // comparison. At most 30 taps, or about 60 seconds of game time.
  for (int tap = 0; tap < 30 && !showing<StoryScene>(); ++tap) tapAndWait(160, 300, 2.0);
  ASSERT_TRUE(showing<StoryScene>());
  wait(0.5);
  sameBothWays("story");
  tapAndWait(160, 40, 0.5);
  sameBothWays("story, next page");
}

}  // namespace
}  // namespace testing_support
