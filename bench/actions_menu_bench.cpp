// One headless frame of the home screen with the actions menu open and an
// action's detail dialog over it, on the real asset pack, without and with
// rendering (640 x 1136 offscreen). The bare home screen is the baseline. Also counts the heap
// allocations of steady frames (the money tick rewrites the header label ten times a second).
#include <benchmark/benchmark.h>

#include "bench/counted_new.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/settings.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"

namespace {

// A returning player with three actions (124 a second), with the menu open and
// action 2's dialog over it when asked. The store stays in memory.
void openHome(engine::HeadlessDriver& driver, bool withDialog) {
  auto& files = engine::FileUtils::getInstance();
  files.setAssetRoot(ZARNET_ASSET_DIR);
  files.setSearchPaths({"image/hd"});
  auto& store = engine::Settings::getInstance();
  store.setBoolForKey("is_not_first_now_key", true);
  store.setBoolForKey("key_is_first_wake_setting_music", true);
  ValueManager::setValueULongLong("current_money_key", 1'000'000);
  for (int id = 1; id <= 3; ++id) {
    ValueManager::setValueULongLong(ValueManager::keyWithId("action_count_key_", id).c_str(), 4);
  }
  ValueManager::loadStatus();  // as the application does at launch
  engine::Director::getInstance().runWithScene(HomeScene::createScene());
  driver.stepFrames(1);
  if (!withDialog) return;
  driver.tap(43, 30);  // the actions tab
  driver.stepFrames(1);
  driver.tap(160, 95);  // row 2
  driver.stepFrames(1);
}

void BM_HomeFrame(benchmark::State& state) {
  const bool withDialog = state.range(0) != 0;
  engine::HeadlessOptions options;
  options.render = state.range(1) != 0;
  engine::HeadlessDriver driver(options);
  openHome(driver, withDialog);
  if (withDialog != (homeState.viewAction && homeState.spriteDetail)) {
    state.SkipWithError("the menu and the dialog did not open");
    return;
  }
  driver.stepFrames(600);  // every timer has fired; buffers are warm

  const std::uint64_t before = gAllocations.load();
  for (auto _ : state) driver.stepFrames(1);
  const std::uint64_t allocations = gAllocations.load() - before;
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) /
                                                          static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HomeFrame)
    ->ArgNames({"menu_and_dialog", "render"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
