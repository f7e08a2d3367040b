// The play spots on the real asset pack: a steady home frame with the play
// menu and a spot's dialog open (the stamina tick switches pictures once a
// second), opening and closing the menu with its fifteen rows, and a frame of
// the date scene, each without and with rendering (640 x 1136 offscreen).
#include <benchmark/benchmark.h>

#include "bench/counted_new.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/settings.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/play/play_scene.h"

namespace {

// A returning player with every spot open and two stamina points, so the tick
// keeps the recovery running. The store stays in memory.
void openHome(engine::HeadlessDriver& driver) {
  auto& files = engine::FileUtils::getInstance();
  files.setAssetRoot(ZARNET_ASSET_DIR);
  files.setSearchPaths({"image/hd"});
  auto& store = engine::Settings::getInstance();
  store.setBoolForKey("is_not_first_now_key", true);
  store.setBoolForKey("key_is_first_wake_setting_music", true);
  ValueManager::setValueULongLong("play_spot_stamina_key", 2);
  store.setIntegerForKey("play_spot_time_key", static_cast<int>(driver.now()));
  for (int id = 1; id <= ValueManager::kActionCount; ++id) {
    ValueManager::setValueULongLong(ValueManager::keyWithId("action_count_key_", id).c_str(), 1);
  }
  ValueManager::loadStatus();
  engine::Director::getInstance().runWithScene(HomeScene::createScene());
  driver.stepFrames(1);
}

void tapAndStep(engine::HeadlessDriver& driver, float x, float y) {
  driver.tap(x, y);
  driver.stepFrames(1);
}

void countAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs_per_iteration"] = benchmark::Counter(
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
}

engine::HeadlessOptions options(const benchmark::State& state) {
  engine::HeadlessOptions result;
  result.render = state.range(0) != 0;
  return result;
}

void BM_PlayMenuFrame(benchmark::State& state) {
  engine::HeadlessDriver driver(options(state));
  openHome(driver);
  tapAndStep(driver, 121, 30);   // the play tab
  tapAndStep(driver, 160, 170);  // row 1
  if (!homeState.viewPlay || !homeState.spriteDetail) {
    state.SkipWithError("the menu and the dialog did not open");
    return;
  }
  driver.stepFrames(600);
  const std::uint64_t before = gAllocations.load();
  for (auto _ : state) driver.stepFrames(1);
  countAllocations(state, before);
}
BENCHMARK(BM_PlayMenuFrame)->ArgName("render")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OpenAndClosePlayMenu(benchmark::State& state) {
  engine::HeadlessDriver driver(options(state));
  openHome(driver);
  driver.stepFrames(60);
  const std::uint64_t before = gAllocations.load();
  for (auto _ : state) {
    tapAndStep(driver, 121, 30);   // the play tab
    tapAndStep(driver, 121, 255);  // the close area
  }
  countAllocations(state, before);
  if (homeState.viewPlay) state.SkipWithError("the menu did not close");
}
BENCHMARK(BM_OpenAndClosePlayMenu)
    ->ArgName("render")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

void BM_DateFrame(benchmark::State& state) {
  engine::HeadlessDriver driver(options(state));
  openHome(driver);
  auto& store = engine::Settings::getInstance();
  store.setIntegerForKey("play_spot_id_key", 15);
  store.setBoolForKey("play_spot_result_key", true);
  engine::Director::getInstance().pushScene(PlayScene::createScene());
  driver.stepFrames(180);  // mid-walk, both walkers moving
  const std::uint64_t before = gAllocations.load();
  for (auto _ : state) {
    driver.stepFrames(1);
    if (!playCharaSd) break;  // the date popped; the rest would time the home screen
  }
  countAllocations(state, before);
}
BENCHMARK(BM_DateFrame)
    ->ArgName("render")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
