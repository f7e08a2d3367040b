// Touch and keyboard dispatch: order, claiming, swallowing, inactive nodes and
// listener removal at awkward moments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/node.h"
#include "tests/engine/core_fixture.h"

namespace engine {
namespace {

// Listeners write to one shared log, so a test can compare the order across nodes and phases with
// a single vector.
class InputTest : public CoreTest {
 protected:
  EventDispatcher& dispatcher() { return director().getEventDispatcher(); }

  // A listener on `node` that logs "<name>:<phase>" and claims / swallows as told.
  EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim,
                                     bool swallow) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    // The name and the claim are captured by value because the callback runs long after listen()
    // has returned.
    l->onTouchBegan = [this, name, claim](Touch*, Event*) {
      log.push_back(name + ":began");
      return claim;
    };
    l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
    l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
    l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
    dispatcher().addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
  // The parent keeps the node alive and the caller gets a plain pointer, good only while the node
  // stays in the tree or is held elsewhere.
  Node* add(Node* parent, int z = 0) {
    Node* n = Node::create();
    parent->addChild(n, z);
    return n;
  }
  std::vector<std::string> log;
};

// The drawing order here is low, a, behind, b, bChild, high: global z decides first, then tree
// order, with a child of negative z drawn before its parent. Touches are offered in exactly the
// reverse order, so what is seen on top is asked first.
TEST_F(InputTest, AskedInReverseDrawOrderWithGlobalZFirst) {
  Node* a = add(scene());
  Node* b = add(scene());
  Node* bChild = add(b);
  Node* behind = add(b, -1);  // drawn before b
  Node* lowGlobal = add(scene());
  lowGlobal->setGlobalZOrder(-1.f);  // asked after everything
  Node* highGlobal = add(a);
  highGlobal->setGlobalZOrder(2.f);  // asked before everything
  listen(a, "a", false, false);
  listen(b, "b", false, false);
  listen(bChild, "bChild", false, false);
  listen(behind, "behind", false, false);
  listen(lowGlobal, "low", false, false);
  listen(highGlobal, "high", false, false);
  driver().touchBegan(5, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"high:began", "bChild:began", "b:began", "behind:began",
                                           "a:began", "low:began"}));
}

// "top" declines, so it gets no later phase. "middle" claims and swallows, so it gets the move and
// the end, while "bottom", which would have claimed too, is never asked.
TEST_F(InputTest, ClaimsReceiveTheRestAndSwallowingStopsLaterListeners) {
  Node* bottom = add(scene());
  Node* middle = add(scene());
  Node* top = add(scene());
  listen(bottom, "bottom", true, false);
  listen(middle, "middle", true, true);
  listen(top, "top", false, false);
  driver().touchBegan(1, 1);
  driver().touchMoved(2, 2);
  driver().touchEnded(3, 3);
  EXPECT_EQ(
      log, (std::vector<std::string>{"top:began", "middle:began", "middle:moved", "middle:ended"}));

  // a claim without swallow lets later listeners claim too
  log.clear();
  // The nodes stay and only their listeners go, so the second half starts with fresh claims on the
  // same tree.
  dispatcher().removeAllEventListeners();
  listen(bottom, "bottom", true, false);
  listen(top, "top", true, false);
  driver().tap(1, 1);
  EXPECT_EQ(log,
            (std::vector<std::string>{"top:began", "bottom:began", "top:ended", "bottom:ended"}));
}

// Three ways to be inactive: a paused node in the scene, a node that was never in a scene, and a
// disabled listener on a running node. All three would claim the touch if asked, so an empty log
// shows that none was.
TEST_F(InputTest, InactiveNodesHearNothing) {
  Node* paused = add(scene());
  paused->pause();
  RefPtr<Node> detached = Node::create();
  listen(paused, "paused", true, false);
  listen(detached.get(), "detached", true, false);
  auto* disabled = listen(add(scene()), "disabled", true, false);
  disabled->setEnabled(false);
  driver().tap(1, 1);
  EXPECT_TRUE(log.empty());
}

// A node an earlier listener takes out of the scene (kept alive elsewhere) is
// no longer running, so it hears nothing more of that event.
TEST_F(InputTest, ANodeTakenOutByAnEarlierListenerHearsNothingMore) {
  // The reference keeps the node alive after its removal, so its silence comes from having left
  // the scene and not from its destruction.
  RefPtr<Node> below = add(scene());
  Node* top = add(scene());
  listen(below.get(), "below", true, false);
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*, Event*) {
    // "top" was added later and so is asked first. It removes "below" in the middle of the
    // dispatch and declines the touch, so swallowing or claiming cannot explain why "below" hears
    // nothing.
    log.push_back("top:began");
    below->removeFromParent();
    return false;
  };
  dispatcher().addEventListenerWithSceneGraphPriority(l, top);
  driver().tap(1, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"top:began"}));

  log.clear();
  // Put back with z -1, the node is again drawn before "top", so the key event also reaches "top"
  // first.
  scene()->addChild(below.get(), -1);
  auto* keys = EventListenerKeyboard::create();
  keys->onKeyReleased = [&](KeyCode, Event*) { log.push_back("below:back"); };
  dispatcher().addEventListenerWithSceneGraphPriority(keys, below.get());
  auto* topKeys = EventListenerKeyboard::create();
  topKeys->onKeyReleased = [&](KeyCode, Event*) {
    log.push_back("top:back");
    below->removeFromParent();
  };
  dispatcher().addEventListenerWithSceneGraphPriority(topKeys, top);
  driver().pressBack();
  EXPECT_EQ(log, (std::vector<std::string>{"top:back"}));
}

// The callback removes its own listener while it is running and then claims the touch. The
// dispatch must survive that, offer nothing to "a" and send no end phase, although the touch was
// claimed.
TEST_F(InputTest, RemovingEveryListenerWhileDispatching) {
  Node* a = add(scene());
  Node* b = add(scene());
  listen(a, "a", true, false);
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [this](Touch*, Event*) {
    log.push_back("b:began");
    dispatcher().removeAllEventListeners();  // as a screen does before leaving
    return true;
  };
  dispatcher().addEventListenerWithSceneGraphPriority(l, b);
  driver().tap(1, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"b:began"}));
  EXPECT_EQ(dispatcher().listenerCount(), 0u);
  // A frame and a second tap show that no removed listener comes back later.
  frames(1);
  driver().tap(1, 1);
  EXPECT_EQ(log.size(), 1u);
}

// "kept" is added second, so it is asked first, and it declines. "gone" then claims the touch, but
// its node is destroyed before the end phase, which must neither reach it nor leave its listener
// counted.
TEST_F(InputTest, ListenerOfADestroyedNodeIsDropped) {
  Node* node = add(scene());
  listen(node, "gone", true, false);
  listen(add(scene()), "kept", false, false);
  EXPECT_EQ(dispatcher().listenerCount(), 2u);
  frames(1);  // only the scene keeps the node now
  driver().touchBegan(1, 1);
  node->removeFromParent();  // destroyed while it holds the touch
  driver().touchEnded(1, 1);
  EXPECT_EQ(dispatcher().listenerCount(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"kept:began", "gone:began"}));
}

// The view's y runs down from the top, so design y 500 on a screen 568 high is 568 - 500 = 68. The
// move gives the previous point (10, 500) and a delta of (15 - 10, 480 - 500) = (5, -20). The
// start point stays at (10, 500) to the end.
TEST_F(InputTest, TouchLocationsAndPreviousPoints) {
  Node* node = add(scene());
  std::vector<Vec2> seen;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch* t, Event*) {
    seen.push_back(t->getLocation());
    seen.push_back(t->getLocationInView());
    return true;
  };
  l->onTouchMoved = [&](Touch* t, Event*) {
    seen.push_back(t->getPreviousLocation());
    seen.push_back(t->getDelta());
  };
  l->onTouchEnded = [&](Touch* t, Event*) { seen.push_back(t->getStartLocation()); };
  dispatcher().addEventListenerWithSceneGraphPriority(l, node);
  driver().touchBegan(10, 500);
  driver().touchMoved(15, 480);
  driver().touchEnded(15, 480);
  EXPECT_EQ(seen, (std::vector<Vec2>{{10, 500}, {10, 68}, {10, 500}, {5, -20}, {10, 500}}));
}

TEST_F(InputTest, BackKeyReachesActiveKeyboardListeners) {
  std::vector<KeyCode> keys;
  auto* l = EventListenerKeyboard::create();
  l->onKeyReleased = [&](KeyCode k, Event*) { keys.push_back(k); };
  dispatcher().addEventListenerWithSceneGraphPriority(l, scene());
  driver().pressBack();
  EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::BACK}));

  // a covered scene's listener is paused with it
  director().pushScene(Scene::create());
  // The pushed scene is given a frame to take over before the key is pressed again; the count then
  // stays at 1.
  frames(1);
  driver().pressBack();
  EXPECT_EQ(keys.size(), 1u);
}

}  // namespace
}  // namespace engine
