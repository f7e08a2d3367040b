// One headless frame of a busy scene: a tap on a menu, 50 running actions,
// 20 timers and a few per-frame updates over 500 nodes; no rendering. Also
// checks that a steady frame allocates nothing.
#include <benchmark/benchmark.h>

#include "bench/counted_new.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/menu.h"
#include "engine/scene.h"

namespace {

using namespace engine;

// Measures one engine frame under a fixed, mixed load. BusyScene builds a tree of Ticker nodes,
// whose update only adds up time, and hands it to the Director; BM_HeadlessFrame then taps and
// steps it. Tap and timer callbacks count into BusyScene, and the benchmark reads those counts at
// the end to prove the load ran.
class Ticker : public Node {
 public:
  static Ticker* create() {
    auto* t = new Ticker();
    t->autorelease();
    return t;
  }
  void update(float dt) override { total += dt; }
  double total = 0.0;
};

struct BusyScene {
  int taps = 0;
  int firings = 0;

  // The running number in made decides which nodes get work, so the load is the same on each run.
  // Callbacks capture this, so the object must stay in place while frames run.
  void build() {
    Scene* scene = Scene::create();
    int made = 1;
    int actions = 0;
    int timers = 0;
    for (int layerIndex = 0; layerIndex < 10; ++layerIndex) {
      Node* layer = Node::create();
      scene->addChild(layer, layerIndex % 3 - 1);
      ++made;
      for (int i = 0; i < 48; ++i, ++made) {
        Ticker* node = Ticker::create();
        node->setContentSize(Size(20, 20));
        node->setPosition(static_cast<float>(i * 6), static_cast<float>(layerIndex * 50));
        layer->addChild(node, i % 4);
        if ((made % 9) == 0 && actions < 50) {
          ++actions;
          node->runAction(RepeatForever::create(
              Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), FadeTo::create(0.25f, 100),
                                MoveBy::create(0.5f, Vec2(-10, 0)), FadeTo::create(0.25f, 255)})));
        }
        // Node 23 gets timer 1 at 0.2 s and node 46 timer 2 at 0.3 s; timer 10 wraps round to 0.1
        // s, so intervals span 0.1 to 1 s.
        if ((made % 23) == 0 && timers < 20) {
          ++timers;
          node->schedule([this](float) { ++firings; }, 0.1f * static_cast<float>(timers % 10 + 1),
                         "t");
        }
        if ((made % 50) == 0) node->scheduleUpdate();
      }
    }
    Menu* menu = Menu::create();
    Node* picture = Node::create();
    picture->setContentSize(Size(40, 40));
    auto* item = MenuItemSprite::create(picture, nullptr, [this](Ref*) { ++taps; });
    item->setPosition(300, 540);
    menu->addChild(item);
    scene->addChild(menu, 5);
    made += 3;  // menu, item, picture
    Director::getInstance().runWithScene(scene);
  }
};

void BM_HeadlessFrame(benchmark::State& state) {
  HeadlessOptions options;
  options.render = false;
  HeadlessDriver driver(options);
  BusyScene busy;
  busy.build();
  auto frame = [&driver] {
    driver.tap(300, 540);
    driver.stepFrames(1);
  };
  for (int i = 0; i < 120; ++i) frame();  // warm up every buffer

  const std::uint64_t before = gAllocations.load();
  for (auto _ : state) frame();
  const std::uint64_t allocations = gAllocations.load() - before;

  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) /
                                                          static_cast<double>(state.iterations()));
  // Tests the total, not the average: one allocation in 1000 frames would show as only 0.001 per
  // frame.
  if (allocations != 0) state.SkipWithError("a steady frame allocated on the heap");
  // An idle scene would also allocate nothing, so a zero count here voids the result. Both counts
  // include the warm-up frames.
  if (busy.taps == 0 || busy.firings == 0) state.SkipWithError("the scene did not work");
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
