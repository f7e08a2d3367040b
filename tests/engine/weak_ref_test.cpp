// Weak references to nodes: they follow the node while it lives, read as none
// once it is freed, and never keep it alive.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "engine/label.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "tests/engine/core_fixture.h"

namespace engine {
namespace {

using WeakRefTest = CoreTest;

// Reads its weak references while it is being destroyed.
class Watcher : public Node {
 public:
  static Watcher* create(NodeRef<Node>* watched, bool* sawNone) {
    auto* w = new Watcher(watched, sawNone);
    w->autorelease();
    return w;
  }
  ~Watcher() override { *sawNone_ = !*watched_; }

 private:
  Watcher(NodeRef<Node>* watched, bool* sawNone) : watched_(watched), sawNone_(sawNone) {}
  NodeRef<Node>* watched_;
  bool* sawNone_;
};

TEST_F(WeakRefTest, ReadsNoneOnceTheNodeIsFreedAndEveryCopyDoesToo) {
  Node* parent = Node::create();
  parent->retain();
  Label* label = Label::createWithSystemFont("x", "", 12);
  parent->addChild(label);

  NodeRef<Label> ref = label;
  NodeRef<Label> copy = ref;
  NodeRef<Label> source = label;
  NodeRef<Label> moved = std::move(source);
  std::array<NodeRef<Label>, 3> rows{};
  rows.fill(ref);
  std::vector<NodeRef<Node>> grown;
  for (int i = 0; i < 50; ++i) grown.emplace_back(label);  // relocations keep every entry linked
  AutoreleasePool::drain();

  EXPECT_EQ(ref.get(), label);
  EXPECT_TRUE(ref == label);
  EXPECT_EQ(ref->getString(), "x");
  EXPECT_EQ(label->getReferenceCount(), 1u) << "a weak reference holds nothing";

  grown.erase(grown.begin() + 10, grown.begin() + 20);
  copy = nullptr;
  EXPECT_FALSE(copy);
  EXPECT_TRUE(ref);

  parent->removeChild(label);  // the last reference: the label is freed here
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_FALSE(moved);
  for (const auto& row : rows) EXPECT_FALSE(row);
  for (const auto& entry : grown) EXPECT_FALSE(entry);

  // Bound after it was made, a reference follows its node the same way.
  NodeRef<Node> node;
  node = parent;
  EXPECT_EQ(node.get(), parent);
  parent->release();
  EXPECT_FALSE(node);
}

TEST_F(WeakRefTest, ATreeFreedWithItsSceneEmptiesTheNamesOfItsNodes) {
  Scene* top = Scene::create();
  Node* deep = Node::create();
  Node* middle = Node::create();
  middle->addChild(deep);
  top->addChild(middle);
  NodeRef<Node> deepRef = deep, topRef = top;
  director().pushScene(top);
  frames(1);
  ASSERT_TRUE(deepRef);

  director().popScene();
  frames(1);
  EXPECT_FALSE(topRef);
  EXPECT_FALSE(deepRef);
}

TEST_F(WeakRefTest, ADestructorSeesItsDyingParentAsNone) {
  NodeRef<Node> parentRef;
  bool sawNone = false;
  Node* parent = Node::create();
  parent->retain();
  parent->addChild(Watcher::create(&parentRef, &sawNone));
  parentRef = parent;
  AutoreleasePool::drain();
  parent->release();
  EXPECT_TRUE(sawNone);
  EXPECT_FALSE(parentRef);
}

}  // namespace
}  // namespace engine
