// One headless frame of the achievement list while a finger drags it, on the
// real asset pack with all fifty rows built. Also checks that a steady
// scrolling frame allocates nothing.
#include <benchmark/benchmark.h>

#include "bench/counted_new.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/scroll_view.h"
#include "game/value_manager.h"
#include "scenes/achievement/achievement_scene.h"
#include "scenes/achievement/achievement_state.h"

namespace {

// A player part-way in: every action owned, some rows cleared, one claimed,
// so the list holds every kind of row.
void seedSave() {
  for (int id = 1; id <= ValueManager::kActionCount; ++id) {
    ValueManager::setActionCount(id, id <= 7 ? 100 : 25);
    ValueManager::setActionRank(id, id <= 3 ? 4 : 2);
  }
  ValueManager::setLevel(12000);
  ValueManager::setValueULongLong("tap_count_key", 8000);
  ValueManager::setValueBool("is_get_achievement_key_1", true);
}

void scrollingFrame(benchmark::State& state, bool render) {
  engine::HeadlessOptions options;
  options.assetRoot = ZARNET_ASSET_DIR;
  options.render = render;
  engine::HeadlessDriver driver(options);
  engine::PlatformConfig config;
  config.language = "en";
  engine::setPlatformConfig(config);
  engine::FileUtils::getInstance().setSearchPaths({"image/hd"});
  seedSave();
  engine::Director::getInstance().runWithScene(AchievementScene::createScene());
  driver.stepFrames(2);

  // The finger goes up and down 120 units, one step a frame, so the list
  // moves every frame and never reaches an end.
  engine::ScrollView* list = achievementState.scrollView.get();
  list->setContentOffset(engine::Vec2(0, -2000), false);  // mid-list, far from both ends
  float y = 260;
  float step = 4;
  driver.touchBegan(160, y);
  auto frame = [&] {
    y += step;
    if (y >= 320 || y <= 200) step = -step;
    driver.touchMoved(160, y);
    driver.stepFrames(1);
  };
  for (int i = 0; i < 240; ++i) frame();  // warm up every buffer

  const float before = list->getContentOffset().y;
  const std::uint64_t allocationsBefore = gAllocations.load();
  const std::uint64_t rasterisationsBefore = engine::Label::rasterisations();
  for (auto _ : state) frame();
  const std::uint64_t allocations = gAllocations.load() - allocationsBefore;
  const std::uint64_t rasterisations = engine::Label::rasterisations() - rasterisationsBefore;
  frame();
  const bool moved = list->isDragging() && list->getContentOffset().y != before;

  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) /
                                                          static_cast<double>(state.iterations()));
  state.counters["label_rasters"] = static_cast<double>(rasterisations);
  if (!render && allocations != 0) state.SkipWithError("a steady frame allocated on the heap");
  if (!moved) state.SkipWithError("the list did not scroll");
  driver.touchEnded(160, y);
}

void BM_AchievementListScrollFrame(benchmark::State& state) { scrollingFrame(state, false); }
BENCHMARK(BM_AchievementListScrollFrame)->Unit(benchmark::kMicrosecond);

// The same frame drawn into the 640 x 1136 offscreen picture, for reference.
void BM_AchievementListScrollFrameRendered(benchmark::State& state) { scrollingFrame(state, true); }
BENCHMARK(BM_AchievementListScrollFrameRendered)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
