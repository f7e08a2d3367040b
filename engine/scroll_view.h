// A vertically scrolling window over a container node. Children added to the
// scroll view go into its container. Drawing is clipped to the view rect. It
// never swallows touches; items outside the window still get touches at their
// place (callers filter those).
#pragma once

#include "engine/node.h"

namespace engine {

class EventListenerTouchOneByOne;
class EventListenerMouse;
class ScrollView;

// Screens may listen to a scroll view; both callbacks default to nothing.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }  // after every offset change
  virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }    // never: no zooming
};

class ScrollView : public Node {
 public:
  enum class Direction { VERTICAL, HORIZONTAL, BOTH };
  static ScrollView* create(const Size& viewSize, Node* container = nullptr);

  void setViewSize(const Size& size);
  const Size& getViewSize() const { return viewSize_; }
  void setDirection(Direction d) { direction_ = d; }
  Direction getDirection() const { return direction_; }
  void setBounceable(bool on) { bounceable_ = on; }
  bool isBounceable() const { return bounceable_; }
  Node* getContainer() const { return container_; }
  // The container's size (the scrolled content), not the view's.
  void setContentSize(const Size& size) override;
  const Size& getScrollContentSize() const;
  void setContentOffset(Vec2 offset, bool animated = false);  // animated: 0.15 s
  Vec2 getContentOffset() const;
  Vec2 minContainerOffset() const;  // viewSize.height - content height (when taller)
  Vec2 maxContainerOffset() const;  // (0, 0)
  // true once the current touch has moved further than the press slop
  bool isDragging() const { return dragging_; }
  void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }  // not owned
  ScrollViewDelegate* getDelegate() const { return delegate_; }

  void addChild(Node* child) override;
  void addChild(Node* child, int localZOrder) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;       // deceleration and bounce back
  bool updateCanWait() const override;  // at rest

  static constexpr float kPressSlop = 8.f;  // design units

 private:
  ScrollView() { isScrollView_ = true; }
  ~ScrollView() override;
  bool initWithViewSize(const Size& viewSize, Node* container);
  bool containsWorldPoint(Vec2 worldPoint) const;
  Vec2 clamped(Vec2 offset) const;
  void moveContainer(Vec2 offset);
  void applyOffset(Vec2 offset);  // every offset change goes through here
  bool onTouchBegan(Vec2 location);
  void onTouchMoved(Vec2 location, Vec2 previous);
  void onTouchEnded();
  bool animating_ = false;
  Vec2 animFrom_, animTo_;
  double animElapsed_ = 0.0;
  double lastMoveTime_ = 0.0;
  Vec2 touchStart_;
  ScrollViewDelegate* delegate_ = nullptr;
  Size viewSize_;
  Direction direction_ = Direction::VERTICAL;
  bool bounceable_ = true;
  bool dragging_ = false;
  bool touching_ = false;
  Vec2 velocity_;
  Node* container_ = nullptr;
  EventListenerTouchOneByOne* touchListener_ = nullptr;
  EventListenerMouse* mouseListener_ = nullptr;
};

}  // namespace engine
