/*
 * Implements the tree, geometry and life cycle of scene nodes. Each parent holds a reference to
 * its children and keeps them sorted by local z and arrival, so a draw-order walk needs no sort
 * per parent. Actions and timers live in the ActionManager and the Scheduler; a node carries
 * counts of them, which let several calls skip the lookup when there are none. Enter, exit and
 * cleanup spread down the tree, and removal runs exit, cleanup, unlinking and release in that
 * order.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scheduler.h"

namespace engine {

namespace {

std::uint64_t nextOrderOfArrival() {
  static std::uint64_t counter = 0;
  return ++counter;
}

// Relies on children being sorted by local z: those below zero form a prefix, which is walked
// before the node itself is appended. With local z of -1, 0 and 3 the order is first child, node,
// second child, third child.
void collectTree(Node* node, std::vector<Node*>& out) {
  const std::vector<Node*>& children = node->getChildren();
  std::size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
    collectTree(children[i], out);
  }
  out.push_back(node);
  for (; i < children.size(); ++i) collectTree(children[i], out);
}

}  // namespace

void collectInDrawOrder(Node* root, std::vector<Node*>& out) {
  if (!root) return;
  // Entries that were in out before the call stay where they are; only the part appended here is
  // sorted.
  const std::size_t first = out.size();
  collectTree(root, out);
  // Insertion sort: stable, allocation-free, and linear when (as usual) few
  // nodes carry a global z order of their own.
  for (std::size_t i = first + 1; i < out.size(); ++i) {
    Node* node = out[i];
    const float z = node->getGlobalZOrder();
    std::size_t j = i;
    // The strict comparison keeps tree order among equal values: nodes A, B, C with global z 0, 5,
    // 0 become A, C, B.
    while (j > first && out[j - 1]->getGlobalZOrder() > z) {
      out[j] = out[j - 1];
      --j;
    }
    out[j] = node;
  }
}

Node::Node() : orderOfArrival_(nextOrderOfArrival()) {}

Node::~Node() {
  // The managers refer to this node as a target, so its registrations must go before its memory
  // does.
  if (actionCount_ > 0) ActionManager::getInstance().removeAllActionsFromTarget(this);
  if (scheduledCount_ > 0) Director::getInstance().getScheduler().unscheduleAllForTarget(this);
  if (hasListeners_) Director::getInstance().getEventDispatcher().nodeDestroyed(this);
  for (Node* child : children_) {
    // A child that someone else still references lives on, so its parent pointer is cleared before
    // this node disappears.
    child->parent_ = nullptr;
    child->release();
  }
  children_.clear();
}

Node* Node::create() {
  Node* node = new Node();
  node->autorelease();
  return node;
}

// --- tree ---------------------------------------------------------------

void Node::addChild(Node* child) { addChildImpl(child, child ? child->localZOrder_ : 0, nullptr); }

void Node::addChild(Node* child, int localZOrder) { addChildImpl(child, localZOrder, nullptr); }

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  addChildImpl(child, localZOrder, &name);
}

// Ignores null and self, and refuses a node that already has a parent; moving a node therefore
// takes a removal first. The name is set only once these checks have passed.
void Node::addChildImpl(Node* child, int localZOrder, const std::string* name) {
  if (!child || child == this) return;
  if (child->parent_) {
    log("engine", "addChild: node already has a parent");
    return;
  }
  if (name) child->name_ = *name;
  child->retain();
  child->parent_ = this;
  child->orderOfArrival_ = nextOrderOfArrival();
  insertChild(child, localZOrder);
  // Entering comes last, so the child's onEnter already sees its parent, its name and its place
  // among the siblings.
  if (running_) child->onEnter();
}

// Also used by setLocalZOrder, where the child keeps its old arrival number. The child must not be
// in the list at this point. Example: with local z values 0, 0, 2, a new child of z 0 goes in at
// index 2.
void Node::insertChild(Node* child, int localZOrder) {
  child->localZOrder_ = localZOrder;
  // Children stay sorted by (local z, arrival); the newcomer has the latest
  // arrival, so it goes after every child of equal z.
  auto pos =
      std::upper_bound(children_.begin(), children_.end(), child, [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) {
          return a->localZOrder_ < b->localZOrder_;
        }
        return a->orderOfArrival_ < b->orderOfArrival_;
      });
  children_.insert(pos, child);
}

// Does nothing unless child is a direct child of this node. Exit and cleanup run while the child
// is still linked, so their overrides can reach the parent. The release comes last because it may
// destroy the child.
void Node::removeChild(Node* child, bool cleanup) {
  if (!child || child->parent_ != this) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  if (child->running_) child->onExit();
  if (cleanup) child->cleanup();
  // onExit may have changed the list; look again.
  it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
  child->parent_ = nullptr;
  child->release();
}

void Node::removeFromParent() {
  if (parent_) parent_->removeChild(this, true);
}

void Node::removeAllChildren() {
  while (!children_.empty()) removeChild(children_.back(), true);
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* child : children_) {
    if (child->name_ == name) return child;
  }
  return nullptr;
}

namespace {

// Visits a match before its descendants, depth first. A true result is passed up through every
// level, so one stop request ends the whole search. The child lists are iterated directly, so the
// callback must not add or remove nodes in them.
bool enumerateDeep(const Node* node, const std::string& name,
                   const std::function<bool(Node*)>& callback) {
  for (Node* child : node->getChildren()) {
    if (child->getName() == name && callback(child)) return true;
    if (enumerateDeep(child, name, callback)) return true;
  }
  return false;
}

}  // namespace

void Node::enumerateChildren(const std::string& pattern,
                             const std::function<bool(Node*)>& callback) const {
  if (!callback) return;
  // The two slashes are cut off before comparing: "//coin" searches all depths for "coin".
  if (pattern.size() >= 2 && pattern[0] == '/' && pattern[1] == '/') {
    enumerateDeep(this, pattern.substr(2), callback);
    return;
  }
  for (Node* child : children_) {
    if (child->name_ == pattern && callback(child)) return;
  }
}

Scene* Node::getScene() const {
  const Node* root = this;
  while (root->parent_) root = root->parent_;
  // The flag is checked before the cast, so a detached tree whose root is a plain node gives null.
  if (!root->isScene_) return nullptr;
  return static_cast<Scene*>(const_cast<Node*>(root));
}

// --- geometry -----------------------------------------------------------

void Node::setPosition(const Vec2& position) { position_ = position; }
void Node::setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
void Node::setContentSize(const Size& size) { contentSize_ = size; }
void Node::setScale(float scale) { scale_ = scale; }

AffineTransform Node::getNodeToParentTransform() const {
  AffineTransform t;
  t.a = scale_;
  t.d = scale_;
  // Places the scaled content so that the anchor lands on the position. With x 100, anchor 0.5,
  // width 40 and scale 2, the left edge is 100 - 0.5 * 40 * 2 = 60 and the right edge 140.
  t.tx = position_.x - anchor_.x * contentSize_.width * scale_;
  t.ty = position_.y - anchor_.y * contentSize_.height * scale_;
  return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // Each ancestor's transform goes on the outside, so a point passes through this node's transform
  // first and the root's last.
  for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
  return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return getNodeToWorldTransform().inverted().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().applyToRect(
      Rect(0.f, 0.f, contentSize_.width, contentSize_.height));
}

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->parent_) {
    if (!n->visible_) return false;
  }
  return true;
}

// --- order ----------------------------------------------------------------

void Node::setLocalZOrder(int z) {
  if (z == localZOrder_) return;
  // Without a parent the value is just stored; the addChild overload without a z argument uses it
  // later.
  if (!parent_) {
    localZOrder_ = z;
    return;
  }
  std::vector<Node*>& siblings = parent_->children_;
  // Taken out before its z changes, because the binary search in insertChild needs a sorted list.
  // The arrival number is kept: if A arrived before B, both at z 0, then moving A to 1 and back
  // puts it before B again.
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  parent_->insertChild(this, z);
}

// --- actions --------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (!action) return nullptr;
  ActionManager::getInstance().addAction(action, this);
  return action;
}

void Node::stopAllActions() {
  if (actionCount_ > 0) ActionManager::getInstance().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
  // An action that belongs to another node is left running.
  if (action && action->getTarget() == this) ActionManager::getInstance().removeAction(action);
}

std::size_t Node::getNumberOfRunningActions() const { return actionCount_; }

// --- timers ---------------------------------------------------------------

void Node::schedule(const std::function<void(float)>& callback, float interval,
                    std::string_view key) {
  Director::getInstance().getScheduler().schedule(this, callback, interval, key, false);
}

bool Node::rearm(float interval, std::string_view key) {
  return Director::getInstance().getScheduler().rearm(this, interval, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay,
                        std::string_view key) {
  Director::getInstance().getScheduler().schedule(this, callback, delay, key, true);
}

void Node::unschedule(std::string_view key) {
  Director::getInstance().getScheduler().unschedule(this, key);
}

void Node::unscheduleAllTimers() {
  if (scheduledCount_ > 0) Director::getInstance().getScheduler().unscheduleTimersForTarget(this);
}

bool Node::isScheduled(std::string_view key) const {
  return scheduledCount_ > 0 && Director::getInstance().getScheduler().isScheduled(this, key);
}

void Node::scheduleUpdate() { Director::getInstance().getScheduler().scheduleUpdate(this); }

void Node::unscheduleUpdate() { Director::getInstance().getScheduler().unscheduleUpdate(this); }

// --- life cycle -----------------------------------------------------------

void Node::onEnter() {
  // Set before the children enter, so a child added during this loop enters through addChildImpl;
  // the check below then keeps it from entering twice. The loop uses an index because an onEnter
  // may change the list.
  running_ = true;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (!children_[i]->running_) children_[i]->onEnter();
  }
}

void Node::onExit() {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i]->running_) children_[i]->onExit();
  }
  // Cleared after the children, so they still see a running parent during their own exit.
  running_ = false;
}

bool Node::isActive() const {
  if (!running_ || paused_) return false;
  const Node* root = this;
  while (root->parent_) root = root->parent_;
  // A covered scene's nodes stay running but are not active, since their root is not the
  // director's running scene.
  return root == Director::getInstance().getRunningScene();
}

EventDispatcher* Node::getEventDispatcher() const {
  return &Director::getInstance().getEventDispatcher();
}

void Node::draw(Renderer& renderer, const DrawContext& context) {
  (void)renderer;
  (void)context;
}

void Node::cleanup() {
  stopAllActions();
  if (scheduledCount_ > 0) Director::getInstance().getScheduler().unscheduleAllForTarget(this);
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

}  // namespace engine
