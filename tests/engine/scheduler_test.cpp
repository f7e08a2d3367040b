// Timers and per-frame updates, and the order of one frame.
#include "engine/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/events.h"
#include "engine/headless.h"
#include "engine/node.h"
#include "tests/engine/core_fixture.h"

namespace engine {
namespace {

// Runs nodes' timers, updates and posted work through stepped frames and checks how often, in
// which frame and in what order they fire. Most tests attach a node to the fixture's scene, arm
// callbacks on it, advance time with frames() or mainLoop(), then read counters or logs that the
// callbacks captured by reference, so those locals have to outlive the stepping. The expected
// counts rest on a frame step of 1/60 s. The frame-order test builds its own driver instead,
// because it also needs the render stage.
class SchedulerTest : public CoreTest {};

// Records update() calls and takes part in the frame-order check.
class Ticker : public Node {
 public:
  // The creating reference goes to the autorelease pool, so a caller keeps the node by giving it a
  // parent or holding a RefPtr. The log is borrowed and must outlive the node.
  static Ticker* create(std::vector<std::string>* log) {
    auto* t = new Ticker(log);
    t->autorelease();
    return t;
  }
  void update(float) override { log_->push_back("update"); }
  void draw(Renderer&, const DrawContext&) override { log_->push_back("render"); }

 private:
  explicit Ticker(std::vector<std::string>* log) : log_(log) {}
  std::vector<std::string>* log_;
};

TEST_F(SchedulerTest, FiresAfterIntervalFromTheFrameAfterArming) {
  Node* node = Node::create();
  scene()->addChild(node);
  std::vector<std::uint64_t> firedAt;
  node->schedule([&](float) { firedAt.push_back(director().getTotalFrames()); }, 0.1f, "t");
  const std::uint64_t armed = director().getTotalFrames();
  // Thirteen frames cover the firings at +6 and +12 and stop short of the next one at +18.
  frames(13);
  // six frames of 1/60 s make 0.1 s; the counter restarts at each firing
  EXPECT_EQ(firedAt, (std::vector<std::uint64_t>{armed + 6, armed + 12}));
}

TEST_F(SchedulerTest, SurplusIsDroppedAndOneFiringPerFrame) {
  Node* node = Node::create();
  scene()->addChild(node);
  int fired = 0;
  node->schedule([&](float) { ++fired; }, 0.25f, "t");
  // one long frame covering three intervals fires once; its surplus is lost
  director().mainLoop(0.8);
  EXPECT_EQ(fired, 1);
  // If the 0.05 s left over from 0.8 s were carried on, this 0.2 s would complete an interval and
  // fire a second time.
  director().mainLoop(0.2);
  EXPECT_EQ(fired, 1);
  // Counted from the firing, 0.2 + 0.05 s reaches the 0.25 s interval.
  director().mainLoop(0.05);
  EXPECT_EQ(fired, 2);
}

TEST_F(SchedulerTest, RearmingChangesOnlyTheInterval) {
  Node* node = Node::create();
  scene()->addChild(node);
  int first = 0;
  int second = 0;
  node->schedule([&](float) { ++first; }, 1.0f, "t");
  frames(30);                                           // 0.5 s counted
  node->schedule([&](float) { ++second; }, 0.6f, "t");  // same key: interval only
  // 35 frames are about 0.583 s, just under the new 0.6 s. A counter restarted by the second call
  // would stand at only 5 frames here and miss the firing on the next one.
  frames(5);
  EXPECT_EQ(first, 0);
  frames(1);  // 0.6 s counted since arming
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);  // the first callback is kept
}

TEST_F(SchedulerTest, SameFrameFiringsFollowFirstArmingOrder) {
  Node* a = Node::create();
  Node* b = Node::create();
  scene()->addChild(a);
  scene()->addChild(b);
  std::vector<std::string> order;
  // The timers alternate between two nodes on purpose: firing node by node would give b1, b2, a,
  // and following the scene tree would put a first.
  b->schedule([&](float) { order.push_back("b1"); }, 0.1f, "x");
  a->schedule([&](float) { order.push_back("a"); }, 0.1f, "y");
  b->schedule([&](float) { order.push_back("b2"); }, 0.1f, "z");
  frames(1);
  b->schedule([&](float) {}, 0.1f, "x");  // re-arming keeps the place
  // With the frame before the re-arming this makes six, 0.1 s, so all three timers fall due in the
  // same frame. "b1" is still logged because the empty callback did not replace the first one.
  frames(5);
  EXPECT_EQ(order, (std::vector<std::string>{"b1", "a", "b2"}));
}

TEST_F(SchedulerTest, RemovedOrDestroyedDuringTickNeverFires) {
  Node* owner = Node::create();
  // Held here so that the node can still be asked about its timer at the end of the test.
  RefPtr<Node> victim = Node::create();
  scene()->addChild(owner);
  scene()->addChild(victim.get());
  Node* dying = Node::create();
  scene()->addChild(dying);
  int victimFired = 0;
  int dyingFired = 0;
  // Armed first with the same interval as the other two, so it runs first in the frame where all
  // three are due and removes them while that tick is under way.
  owner->schedule(
      [&](float) {
        victim->unschedule("v");
        if (dying) dying->removeFromParent();  // last reference: destroyed here
        // The owner fires again at frames 12 and 18 of the 20; the null keeps those runs from
        // touching the destroyed node.
        dying = nullptr;
      },
      0.1f, "o");
  victim->schedule([&](float) { ++victimFired; }, 0.1f, "v");
  dying->schedule([&](float) { ++dyingFired; }, 0.1f, "d");
  frames(20);
  EXPECT_EQ(victimFired, 0);
  EXPECT_EQ(dyingFired, 0);
  EXPECT_FALSE(victim->isScheduled("v"));
}

TEST_F(SchedulerTest, ScheduleOnceFiresOnceAndUnscheduleStops) {
  Node* node = Node::create();
  scene()->addChild(node);
  int once = 0;
  int repeat = 0;
  node->scheduleOnce([&](float) { ++once; }, 0.05f, "once");
  node->schedule([&](float) { ++repeat; }, 0.05f, "rep");
  EXPECT_TRUE(node->isScheduled("once"));
  // Three frames make 0.05 s, so both timers fire once.
  frames(3);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(node->isScheduled("once"));
  node->unschedule("rep");
  // Left armed, "rep" would fire three more times in these ten frames.
  frames(10);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeat, 1);
}

TEST_F(SchedulerTest, InactiveNodesDoNotCountTime) {
  Node* node = Node::create();
  scene()->addChild(node);
  int fired = 0;
  node->schedule([&](float) { ++fired; }, 0.1f, "t");
  frames(3);
  node->pause();
  frames(100);
  EXPECT_EQ(fired, 0);
  node->resume();
  // Three frames were counted before the pause and two now: five of the six that 0.1 s needs. The
  // pause neither adds time nor clears what was counted.
  frames(2);
  EXPECT_EQ(fired, 0);
  frames(1);
  EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, RemovalFromParentStopsTimersAndUpdate) {
  std::vector<std::string> log;
  // This reference keeps the node alive between leaving the scene and being added again.
  RefPtr<Ticker> node = Ticker::create(&log);
  scene()->addChild(node.get());
  node->scheduleUpdate();
  // An interval of 0 fires on each frame.
  node->schedule([&](float) { log.push_back("timer"); }, 0.f, "t");
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"update", "timer"}));
  node->removeFromParent();
  // Adding the node back must not revive anything: leaving the parent discards its timers and
  // update, where pause() would only suspend them.
  scene()->addChild(node.get());
  log.clear();
  frames(3);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(node->isScheduled("t"));
}

TEST(FrameOrderTest, InputThenActionsUpdatesTimersPostedWorkAndRender) {
  HeadlessDriver driver;  // with the offscreen renderer
  std::vector<std::string> log;
  Scene* scene = Scene::create();
  Ticker* node = Ticker::create(&log);
  node->setContentSize(Size(10, 10));
  scene->addChild(node);
  Director::getInstance().runWithScene(scene);
  driver.stepFrames(1);
  // Drops the "render" entry of the first frame, so the log starts with the touch.
  log.clear();

  auto* listener = EventListenerTouchOneByOne::create();
  // Everything is armed from inside the touch callback, so each later entry shows a stage that
  // still runs in the frame right after the input.
  listener->onTouchBegan = [&](Touch*, Event*) {
    log.push_back("input");
    node->runAction(CallFunc::create([&] { log.push_back("action"); }));
    node->scheduleUpdate();
    node->schedule([&](float) { log.push_back("timer"); }, 0.f, "t");
    Director::getInstance().postToMainThread([&] { log.push_back("posted"); });
    return false;
  };
  Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                      node);
  driver.touchBegan(5, 5);  // the host feeds input just before the frame
  driver.stepFrames(1);
  EXPECT_EQ(log,
            (std::vector<std::string>{"input", "action", "update", "timer", "posted", "render"}));
}

TEST_F(SchedulerTest, StoppedAnimationRunsNothing) {
  Node* node = Node::create();
  scene()->addChild(node);
  int fired = 0;
  bool posted = false;
  node->schedule([&](float) { ++fired; }, 0.f, "t");
  director().postToMainThread([&] { posted = true; });
  director().stopAnimation();
  const auto before = director().getTotalFrames();
  frames(5);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(posted);
  EXPECT_EQ(director().getTotalFrames(), before);
  director().startAnimation();
  // Stopped frames hold the timer and the posted task back without dropping them. The timer then
  // fires once, not once for each of the five stopped frames.
  frames(1);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(posted);
}

}  // namespace
}  // namespace engine
