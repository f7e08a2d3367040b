// Timed actions: first step timing, sequences, spawn, moves, jumps, fades,
// removal, and safety when targets go away.
#include "engine/actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node.h"
#include "tests/engine/core_fixture.h"

namespace engine {
namespace {

class ActionsTest : public CoreTest {
 protected:
  // The scene keeps the node alive; the returned pointer is good only while the node stays in it.
  // Tests that look at a node after its removal hold a RefPtr instead.
  Node* addNode() {
    Node* node = Node::create();
    scene()->addChild(node);
    return node;
  }
};

// 0.5 s is 30 frames, so 60 units make 2 per frame. The end position is compared exactly because
// the last step must land on the target without rounding left over.
TEST_F(ActionsTest, FirstStepIsTheNextFrameAndCountsItsTime) {
  Node* node = addNode();
  node->runAction(MoveBy::create(0.5f, Vec2(60, 0)));
  EXPECT_EQ(node->getPositionX(), 0.f);  // nothing inside runAction
  frames(1);
  EXPECT_NEAR(node->getPositionX(), 2.f, 1e-4);  // 1/60 of 0.5 s
  frames(29);
  EXPECT_EQ(node->getPosition(), Vec2(60, 0));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ActionRunFromAnActionStartsTheFrameAfter) {
  Node* node = addNode();
  int calls = 0;
  // The inner action is added while actions are being stepped and must wait for the next frame;
  // otherwise an action that restarts itself could keep one frame going forever.
  node->runAction(CallFunc::create([&] { node->runAction(CallFunc::create([&] { ++calls; })); }));
  frames(1);
  EXPECT_EQ(calls, 0);
  frames(1);
  EXPECT_EQ(calls, 1);
}

TEST_F(ActionsTest, SequenceStartingWithZeroDelayWaitsOneFrame) {
  Node* node = addNode();
  std::vector<std::uint64_t> at;
  node->runAction(Sequence::create({DelayTime::create(0.f), CallFunc::create([&] {
                                      at.push_back(director().getTotalFrames());
                                    })}));
  EXPECT_TRUE(at.empty());
  const auto runFrame = director().getTotalFrames();
  frames(3);
  // A single entry one frame after the call: the zero delay neither fires inside runAction nor
  // uses up a frame of its own.
  EXPECT_EQ(at, (std::vector<std::uint64_t>{runFrame + 1}));
}

TEST_F(ActionsTest, SequenceRunsInstantStepsInTheFrameTheirPredecessorEnds) {
  Node* node = addNode();
  std::vector<std::string> log;
  auto mark = [&](const char* what) {
    // Only the pointer to the name is captured, so mark must be given string literals or other
    // text that outlives the action.
    return CallFunc::create([&log, what, this] {
      log.push_back(std::string(what) + "@" + std::to_string(director().getTotalFrames()));
    });
  };
  const auto f = director().getTotalFrames();
  node->runAction(Sequence::create(
      {DelayTime::create(0.1f), mark("a"), mark("b"), FadeOut::create(0.05f), mark("c")}));
  frames(20);
  // 0.1 s is 6 frames, so a and b both fall in frame f + 6. The 0.05 s fade adds 3, and c runs in
  // the frame the fade ends, f + 9.
  EXPECT_EQ(log,
            (std::vector<std::string>{"a@" + std::to_string(f + 6), "b@" + std::to_string(f + 6),
                                      "c@" + std::to_string(f + 9)}));
  EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionsTest, SpawnRunsTogetherUntilTheLongestEnds) {
  Node* node = addNode();
  bool after = false;
  node->runAction(Sequence::create(
      {Spawn::create({MoveTo::create(0.1f, Vec2(10, 20)), FadeTo::create(0.2f, 55)}),
       CallFunc::create([&] { after = true; })}));
  // The move ends after 6 frames but the fade needs 12, so the step after the spawn must still be
  // waiting here.
  frames(6);
  EXPECT_EQ(node->getPosition(), Vec2(10, 20));
  EXPECT_FALSE(after);
  frames(6);
  EXPECT_EQ(node->getOpacity(), 55);
  EXPECT_TRUE(after);
}

TEST_F(ActionsTest, JumpsArcAndLandOnTheTarget) {
  Node* node = addNode();
  node->setPosition(100, 100);
  node->runAction(JumpBy::create(0.3f, Vec2(0, 0), 80.f, 1));
  frames(9);  // the top of the single arc at half time
  EXPECT_NEAR(node->getPositionY(), 180.f, 1e-3);
  frames(9);
  EXPECT_EQ(node->getPosition(), Vec2(100, 100));

  node->runAction(JumpTo::create(0.2f, Vec2(40, 10), 30.f, 2));
  frames(3);  // top of the first of two arcs
  // 12 frames hold two arcs of 6, so frame 3 is a quarter of the way and at the first top: 100 -
  // 22.5 + 30 = 107.5.
  EXPECT_NEAR(node->getPositionY(), 100.f + (10.f - 100.f) * 0.25f + 30.f, 1e-3);
  frames(9);
  EXPECT_EQ(node->getPosition(), Vec2(40, 10));
}

TEST_F(ActionsTest, FadesAndVisibilitySteps) {
  Node* node = addNode();
  node->setOpacity(0);
  node->runAction(Sequence::create({FadeIn::create(0.1f), Hide::create()}));
  frames(3);
  // Half of 255 is 127.5, so either rounding is accepted.
  EXPECT_NEAR(node->getOpacity(), 128, 1);
  frames(3);
  EXPECT_EQ(node->getOpacity(), 255);
  EXPECT_FALSE(node->isVisible());
  node->runAction(Show::create());
  frames(1);
  EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionsTest, RemoveSelfInsideASequenceStopsItSafely) {
  // The RefPtr keeps the node alive after the scene lets go of it, so its parent can still be
  // read.
  RefPtr<Node> watched = addNode();
  bool after = false;
  watched->runAction(Sequence::create(
      {DelayTime::create(0.05f), RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
  frames(5);
  EXPECT_EQ(watched->getParent(), nullptr);
  EXPECT_FALSE(after);  // removal with cleanup stopped the rest

  // and with no one keeping the node: destroyed mid-sequence without harm
  Node* node = addNode();
  node->runAction(Sequence::create({RemoveSelf::create(), FadeOut::create(0.1f)}));
  // The node pointer may be dangling from here on, so only the scene is asked.
  frames(10);
  EXPECT_EQ(scene()->getChildren().size(), 0u);
}

TEST_F(ActionsTest, StopAllActionsAndDestroyedTargets) {
  Node* node = addNode();
  int calls = 0;
  node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}));
  node->runAction(RepeatForever::create(
      Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { ++calls; })})));
  EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
  node->stopAllActions();
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  // Long enough for both actions to have fired several times over had either survived.
  frames(20);
  EXPECT_EQ(calls, 0);

  // An action stopping its own target's actions from inside a step.
  node->runAction(Sequence::create(
      {CallFunc::create([&] { node->stopAllActions(); }), CallFunc::create([&] { ++calls; })}));
  frames(2);
  EXPECT_EQ(calls, 0);

  // A node destroyed while actions are pending on it.
  Node* doomed = addNode();
  doomed->runAction(MoveBy::create(1.f, Vec2(10, 10)));
  doomed->removeFromParent();
  // Nothing is compared: the test passes if stepping with the target gone does no harm.
  frames(2);
}

TEST_F(ActionsTest, ActionsWaitWhileTheNodeIsInactive) {
  RefPtr<Node> node = Node::create();  // not in the scene yet
  // 6 units in 6 frames. Neither the 10 frames outside the scene nor the 10 paused ones count, so
  // 3 frames after resuming the node stands at exactly half.
  node->runAction(MoveBy::create(0.1f, Vec2(6, 0)));
  frames(10);
  EXPECT_EQ(node->getPositionX(), 0.f);
  scene()->addChild(node.get());
  node->pause();
  frames(10);
  EXPECT_EQ(node->getPositionX(), 0.f);
  node->resume();
  frames(3);
  EXPECT_NEAR(node->getPositionX(), 3.f, 1e-4);
}

TEST_F(ActionsTest, RepeatForeverRestartsEachRound) {
  Node* node = addNode();
  int rounds = 0;
  node->runAction(RepeatForever::create(
      Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++rounds; })})));
  frames(60);
  // 60 frames divided by rounds of 6 gives 10, which leaves no spare frame between rounds.
  EXPECT_EQ(rounds, 10);
}

}  // namespace
}  // namespace engine
