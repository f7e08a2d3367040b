// The scene graph node: transform, tree, draw order, actions and timers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

class Action;
class Renderer;
class Scene;
class EventDispatcher;

// Per-node state the renderer needs for one draw call.
struct DrawContext {
  AffineTransform world;  // node space -> design space
  std::uint8_t opacity = 255;
};

class Node : public Ref {
 public:
  static Node* create();
  virtual bool init() { return true; }

  // --- tree ---------------------------------------------------------------
  // Children are ordered by local z order, then by insertion order. Adding a
  // child to a running parent makes it (and its subtree) running.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  // Removal stops the removed subtree's actions and timers.
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeFromParent();
  void removeAllChildren();
  Node* getParent() const { return parent_; }
  const std::vector<Node*>& getChildren() const { return children_; }
  Node* getChildByName(const std::string& name) const;  // direct children only
  // Pattern "//name": every node with that name at any depth below this one.
  // A plain "name" searches direct children. The callback returns true to stop.
  void enumerateChildren(const std::string& pattern,
                         const std::function<bool(Node*)>& callback) const;
  Scene* getScene() const;  // the scene at the root of this node's tree, if any

  // --- geometry -----------------------------------------------------------
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position_; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return anchor_; }
  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return contentSize_; }
  void setScale(float scale);
  float getScale() const { return scale_; }

  // Node space: origin at the bottom-left of the content rectangle. The anchor
  // point (fraction of the content size) sits on the position in the parent.
  AffineTransform getNodeToParentTransform() const;
  AffineTransform getNodeToWorldTransform() const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  Rect getBoundingBox() const;  // content rectangle in the parent's space

  // --- appearance (own values, never cascaded to children) -----------------
  virtual void setVisible(bool visible) { visible_ = visible; }
  bool isVisible() const { return visible_; }
  // true when this node and every ancestor are visible
  bool isVisibleInTree() const;
  virtual void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
  std::uint8_t getOpacity() const { return opacity_; }
  virtual void setColor(const Color3B& color) { color_ = color; }
  const Color3B& getColor() const { return color_; }

  // --- order and naming -----------------------------------------------------
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZOrder_; }
  // Draw and touch order across the whole scene: lower global z first, then
  // tree order. Default 0.
  void setGlobalZOrder(float z) { globalZOrder_ = z; }
  float getGlobalZOrder() const { return globalZOrder_; }
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }

  // --- actions --------------------------------------------------------------
  // An action run during frame N takes its first step in frame N + 1.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  std::size_t getNumberOfRunningActions() const;

  // --- timers and update ----------------------------------------------------
  // Arms a repeating timer under key. Arming an armed key only changes its
  // interval; the time since its last firing runs on. See scheduler.h.
  // Re-arming every frame is cheap: no string is made or compared.
  void schedule(const std::function<void(float)>& callback, float interval, std::string_view key);
  // The same for a lambda: re-arming an armed key builds no std::function.
  template <typename F, typename = std::enable_if_t<
                            !std::is_same_v<std::decay_t<F>, std::function<void(float)>>>>
  void schedule(F&& callback, float interval, std::string_view key) {
    if (scheduledCount_ > 0 && rearm(interval, key)) return;
    schedule(std::function<void(float)>(std::forward<F>(callback)), interval, key);
  }
  // Runs callback once after delay seconds.
  void scheduleOnce(const std::function<void(float)>& callback, float delay, std::string_view key);
  void unschedule(std::string_view key);
  void unscheduleAllTimers();
  bool isScheduled(std::string_view key) const;
  void scheduleUpdate();  // update(dt) every frame
  void unscheduleUpdate();
  virtual void update(float dt) { (void)dt; }
  // True while update() only looks for changes made elsewhere and moves
  // nothing by itself: a window then sleeps until a timer, an action or input
  // is due, running the update in those frames and at least every tenth of a
  // second, instead of drawing every frame for it. Every frame still runs it.
  virtual bool updateCanWait() const { return false; }

  // --- life cycle -----------------------------------------------------------
  // A node is running while it is in the tree of a scene the director holds
  // (running or covered). It only ticks and receives input while its scene is
  // the active one and it is not paused.
  virtual void onEnter();
  virtual void onExit();
  bool isRunning() const { return running_; }
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }
  // true when running, not paused, and its scene is the one the director ticks
  bool isActive() const;

  EventDispatcher* getEventDispatcher() const;

  // Draws this node only (not its children). Default: nothing.
  virtual void draw(Renderer& renderer, const DrawContext& context);
  // A scroll view draws its subtree as one clipped group; asked of every node
  // of every frame, so a flag rather than a cast.
  bool isScrollView() const { return isScrollView_; }

  // Stops actions and timers, recursively (done by removeChild with cleanup).
  virtual void cleanup();

 protected:
  Node();
  ~Node() override;

 private:
  void insertChild(Node* child, int localZOrder);
  // The overloads of addChild share this; never virtual, so subclasses that
  // redirect addChild (ScrollView) can still add to themselves.
  void addChildImpl(Node* child, int localZOrder, const std::string* name);

  Node* parent_ = nullptr;
  std::vector<Node*> children_;  // each holds one reference
  std::uint64_t orderOfArrival_ = 0;
  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scale_ = 1.f;
  bool visible_ = true;
  bool running_ = false;
  bool paused_ = false;
  std::uint8_t opacity_ = 255;
  Color3B color_;
  int localZOrder_ = 0;
  float globalZOrder_ = 0.f;
  int tag_ = -1;
  std::string name_;
  bool isScene_ = false;
  bool isScrollView_ = false;
  // Registrations elsewhere, so destruction only searches when there is something.
  std::uint32_t actionCount_ = 0;
  std::uint32_t scheduledCount_ = 0;
  bool rearm(float interval, std::string_view key);  // false: not armed
  bool hasListeners_ = false;
  // Touch order scratch of the event dispatcher (valid while touchStamp_ matches).
  std::uint64_t touchStamp_ = 0;
  std::uint32_t touchIndex_ = 0;

  friend class Director;
  friend class Renderer;
  friend class EventDispatcher;
  friend class ActionManager;
  friend class Scheduler;
  friend class Scene;
  friend class ScrollView;
};

// How a screen names a node of its tree (or another screen): the tree owns the
// node, and the name reads as none once the node is gone.
template <class T>
using NodeRef = WeakRef<T>;

// Appends root's subtree in draw order: within a parent, children with local
// z < 0, then the parent, then children with local z >= 0 (ties by insertion);
// then the whole list is stably sorted by global z order (lower first).
// Invisible nodes are included; callers skip what they do not want. Touch
// dispatch asks listeners in the reverse of this order. `out` is appended to,
// so a caller can reuse its buffer and allocate nothing per frame.
void collectInDrawOrder(Node* root, std::vector<Node*>& out);

}  // namespace engine
