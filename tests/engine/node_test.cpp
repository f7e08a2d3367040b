// Node tree, transforms, ordering, naming and reference counting.
#include "engine/node.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/director.h"
#include "engine/headless.h"
#include "engine/scene.h"

namespace engine {
namespace {

// These tests look at tree state only, so the driver runs without drawing frames.
HeadlessOptions noRender() {
  HeadlessOptions o;
  o.render = false;
  return o;
}

// A node that records its destruction, for lifetime checks.
class Probe : public Node {
 public:
  // The pool owns the reference made by new. A caller that wants the node past the next drain must
  // hold it or add it to a parent.
  static Probe* create(bool* destroyed) {
    auto* p = new Probe(destroyed);
    p->autorelease();
    return p;
  }
  // The flag is written through a raw pointer, so the bool has to outlive the node.
  ~Probe() override { *destroyed_ = true; }

 private:
  explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
  bool* destroyed_;
};

TEST(NodeTest, AnchorPositionAndBoundingBox) {
  HeadlessDriver driver(noRender());
  Node* node = Node::create();
  node->setContentSize(Size(100, 40));
  node->setAnchorPoint(Vec2(0.5f, 0.5f));
  node->setPosition(200, 300);
  // Half the size lies on each side of the position: 200 - 50 = 150 and 300 - 20 = 280.
  EXPECT_EQ(node->getBoundingBox(), Rect(150, 280, 100, 40));

  node->setScale(2.f);
  // Scaling works around the anchor, so the centre stays at (200, 300) while the box grows: 200 -
  // 100 = 100 and 300 - 40 = 260.
  EXPECT_EQ(node->getBoundingBox(), Rect(100, 260, 200, 80));
}

TEST(NodeTest, NodeAndWorldSpaceRoundTrip) {
  HeadlessDriver driver(noRender());
  Node* parent = Node::create();
  parent->setContentSize(Size(200, 200));
  parent->setAnchorPoint(Vec2(0.5f, 0.5f));
  parent->setPosition(160, 284);
  parent->setScale(0.5f);
  Node* child = Node::create();
  child->setContentSize(Size(20, 10));
  child->setPosition(40, 60);  // anchor (0, 0)
  parent->addChild(child);

  // parent's node origin is at (160 - 50, 284 - 50) in the world, scaled by 0.5
  const Vec2 world = child->convertToWorldSpace(Vec2(10, 10));
  EXPECT_FLOAT_EQ(world.x, 110 + (40 + 10) * 0.5f);
  EXPECT_FLOAT_EQ(world.y, 234 + (60 + 10) * 0.5f);
  const Vec2 back = child->convertToNodeSpace(world);
  EXPECT_NEAR(back.x, 10, 1e-4);
  EXPECT_NEAR(back.y, 10, 1e-4);
}

TEST(NodeTest, ChildrenSortByLocalZThenInsertion) {
  HeadlessDriver driver(noRender());
  Node* parent = Node::create();
  Node* a = Node::create();
  Node* b = Node::create();
  Node* c = Node::create();
  Node* d = Node::create();
  parent->addChild(a, 1);
  parent->addChild(b, -1);
  parent->addChild(c, 1);
  parent->addChild(d, 0);
  // Nodes a and c tie at z 1, and a comes first because it was added first.
  EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, a, c}));

  a->setLocalZOrder(2);  // keeps its arrival; moves after c
  EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, c, a}));
}

TEST(NodeTest, DrawOrderUsesLocalZAroundParentThenGlobalZ) {
  HeadlessDriver driver(noRender());
  Node* root = Node::create();
  Node* back = Node::create();
  Node* front = Node::create();
  Node* frontChild = Node::create();
  Node* lifted = Node::create();
  Node* sunk = Node::create();
  // The front node is added before the back one, so insertion order alone would give the wrong
  // result.
  root->addChild(front, 0);
  root->addChild(back, -1);
  front->addChild(frontChild);
  front->addChild(lifted);
  root->addChild(sunk);
  lifted->setGlobalZOrder(1.f);
  sunk->setGlobalZOrder(-1.f);

  std::vector<Node*> order;
  collectInDrawOrder(root, order);
  // Global z is compared first, which moves sunk ahead of even its own parent and lifted to the
  // end. The rest share global z 0 and keep tree order: a child with negative local z comes before
  // its parent, the others after it.
  EXPECT_EQ(order, (std::vector<Node*>{sunk, back, root, front, frontChild, lifted}));
}

TEST(NodeTest, NameSearchDirectAndDeep) {
  HeadlessDriver driver(noRender());
  Node* root = Node::create();
  Node* a = Node::create();
  Node* b = Node::create();
  Node* deep = Node::create();
  root->addChild(a, 0, "x");
  root->addChild(b, 0, "y");
  b->addChild(deep, 0, "x");

  // The grandchild is also called "x", but this search looks at direct children only.
  EXPECT_EQ(root->getChildByName("x"), a);
  EXPECT_EQ(root->getChildByName("nope"), nullptr);

  std::vector<Node*> found;
  // The leading "//" extends the search to all depths, and returning false from the callback lets
  // it go on.
  root->enumerateChildren("//x", [&](Node* n) {
    found.push_back(n);
    return false;
  });
  EXPECT_EQ(found, (std::vector<Node*>{a, deep}));

  found.clear();
  // Without the prefix the grandchild of the same name is not visited.
  root->enumerateChildren("x", [&](Node* n) {
    found.push_back(n);
    return false;
  });
  EXPECT_EQ(found, (std::vector<Node*>{a}));

  found.clear();
  root->enumerateChildren("//x", [&](Node* n) {
    found.push_back(n);
    return true;  // stop at the first
  });
  EXPECT_EQ(found, (std::vector<Node*>{a}));
}

TEST(NodeTest, VisibilityInTreeAndOwnAppearance) {
  HeadlessDriver driver(noRender());
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  parent->setOpacity(10);
  parent->setColor(Color3B{1, 2, 3});
  EXPECT_EQ(child->getOpacity(), 255);  // not cascaded
  EXPECT_EQ(child->getColor(), Color3B::WHITE);
  EXPECT_TRUE(child->isVisibleInTree());
  parent->setVisible(false);
  // Hiding the parent leaves the child's own flag alone; only the in-tree query takes ancestors
  // into account.
  EXPECT_TRUE(child->isVisible());
  EXPECT_FALSE(child->isVisibleInTree());
}

TEST(NodeTest, ParentAndHoldersKeepNodesAlive) {
  HeadlessDriver driver(noRender());
  bool childGone = false;
  bool heldGone = false;
  // The flags are declared before this holder, so they still exist when the nodes write to them on
  // destruction.
  RefPtr<Node> parent = Node::create();
  {
    Probe* child = Probe::create(&childGone);
    parent->addChild(child);
    RefPtr<Probe> held = Probe::create(&heldGone);
    parent->addChild(held.get());
    // Draining now drops the references left from creation. From here the first probe lives
    // through its parent alone, the second through both its parent and the holder.
    AutoreleasePool::drain();
    EXPECT_FALSE(childGone);

    // "take a reference on the new label and drop the old": the holder keeps
    // the node through its removal from the tree
    held->removeFromParent();
    EXPECT_FALSE(heldGone);
    EXPECT_EQ(held->getParent(), nullptr);
  }
  // The holder's scope has ended, and with it the last reference to the removed probe. The raw
  // child pointer never counted; that node is still kept by its parent.
  EXPECT_TRUE(heldGone);
  EXPECT_FALSE(childGone);
  parent.reset();
  EXPECT_TRUE(childGone);
}

TEST(NodeTest, UnkeptObjectsDieWhenThePoolDrains) {
  HeadlessDriver driver(noRender());
  bool gone = false;
  // Nobody keeps the result, so the pool has the only reference and the next frame step releases
  // it.
  Probe::create(&gone);
  EXPECT_FALSE(gone);
  driver.stepFrames(1);
  EXPECT_TRUE(gone);
}

TEST(NodeTest, AddingToARunningParentRunsTheSubtree) {
  HeadlessDriver driver(noRender());
  Scene* scene = Scene::create();
  Director::getInstance().runWithScene(scene);
  driver.stepFrames(1);
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  // Having a parent is not enough to run: the parent itself is not in the running scene yet.
  EXPECT_FALSE(child->isRunning());
  scene->addChild(parent);
  EXPECT_TRUE(child->isRunning());
  EXPECT_TRUE(child->isActive());
  EXPECT_EQ(child->getScene(), scene);
  // No frame has been stepped since these two nodes were created, so the pool still keeps them
  // alive for the checks after the removal.
  parent->removeFromParent();
  EXPECT_FALSE(child->isRunning());
  EXPECT_EQ(child->getScene(), nullptr);
}

// The constructor argument decides what init returns, so one type can drive both outcomes of
// creation.
class Screen : public Node {
 public:
  explicit Screen(bool ok) : ok_(ok) {}
  bool init() override { return ok_; }

 private:
  bool ok_;
};

TEST(NodeTest, CreateAutoreleasedRunsInitAndDropsFailures) {
  HeadlessDriver driver(noRender());
  Screen* ok = createAutoreleased<Screen>(true);
  ASSERT_NE(ok, nullptr);
  // The single reference is the pool's; creation leaves none for the caller to release.
  EXPECT_EQ(ok->getReferenceCount(), 1u);
  EXPECT_EQ(AutoreleasePool::size(), 1u);
  EXPECT_EQ(createAutoreleased<Screen>(false), nullptr);  // released at once: no leak
  EXPECT_EQ(AutoreleasePool::size(), 1u);
}

}  // namespace
}  // namespace engine
