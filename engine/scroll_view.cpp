/*
 * Scrolls a container node behind a fixed view rect, by touch, mouse wheel or code. Touch moves
 * shift the container directly and leave a velocity behind; after the release update() turns that
 * velocity into a decaying fling, then eases content that lies out of range back to its limit. The
 * offset is simply the container's position, and once the view is set up its changes go through
 * applyOffset(), which tells the delegate. Listeners and the per-frame update are added in
 * onEnter() and taken away in onExit().
 */
#include "engine/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/events.h"

namespace engine {

namespace {
constexpr double kAnimationSeconds = 0.15;
constexpr float kWheelStep = 80.f;              // per wheel notch: about one list row
constexpr float kDecelerationPerFrame = 0.92f;  // at 60 frames per second
constexpr float kMinSpeed = 10.f;               // design units per second
constexpr double kFlingWindow = 0.1;  // a release this long after the last move does not fling
}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
  auto* view = new ScrollView();
  view->autorelease();
  if (!view->initWithViewSize(viewSize, container)) return nullptr;
  return view;
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
  viewSize_ = viewSize;
  // The qualified call is needed: the override would size the container, which is not set yet.
  Node::setContentSize(viewSize);
  container_ = container ? container : Node::create();
  container_->setAnchorPoint(Vec2());
  container_->setPosition(Vec2());
  // ScrollView::addChild() would add the container to itself.
  Node::addChild(container_);
  return true;
}

ScrollView::~ScrollView() {
  EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
  // The callbacks capture this, so the listeners must leave the dispatcher before the view goes;
  // release() pairs with the retain() in onEnter().
  if (touchListener_) {
    dispatcher.removeEventListener(touchListener_);
    touchListener_->release();
  }
  if (mouseListener_) {
    dispatcher.removeEventListener(mouseListener_);
    mouseListener_->release();
  }
}

void ScrollView::setViewSize(const Size& size) {
  viewSize_ = size;
  Node::setContentSize(size);
}

void ScrollView::setContentSize(const Size& size) {
  if (container_) container_->setContentSize(size);
}

const Size& ScrollView::getScrollContentSize() const { return container_->getContentSize(); }

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
  velocity_ = Vec2();
  if (animated) {
    // Only start and goal are stored here; update() does the moving. The goal is not clamped, so
    // one out of range is reached first and then eased back.
    animating_ = true;
    animFrom_ = getContentOffset();
    animTo_ = offset;
    animElapsed_ = 0.0;
    return;
  }
  animating_ = false;
  applyOffset(offset);
}

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

Vec2 ScrollView::minContainerOffset() const {
  const Size content = container_->getContentSize();
  const float scale = container_->getScale();
  // A view 400 high over content 1000 high at scale 1 gives -600, so y runs from -600 (top of the
  // content in view) to 0 (its bottom).
  return Vec2(viewSize_.width - content.width * scale, viewSize_.height - content.height * scale);
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2(); }

// Content shorter than the view rests at the top (min above max, min wins).
Vec2 ScrollView::clamped(Vec2 offset) const {
  const Vec2 lo = minContainerOffset();
  const Vec2 hi = maxContainerOffset();
  Vec2 out = offset;
  // The upper limit is applied first so that the lower one wins: content 300 high in a view of 400
  // has lo.y 100 and hi.y 0, and y always ends at 100. An axis the view does not scroll passes
  // through unchanged.
  if (direction_ != Direction::VERTICAL) out.x = std::max(std::min(out.x, hi.x), lo.x);
  if (direction_ != Direction::HORIZONTAL) out.y = std::max(std::min(out.y, hi.y), lo.y);
  return out;
}

void ScrollView::moveContainer(Vec2 offset) { applyOffset(bounceable_ ? offset : clamped(offset)); }

void ScrollView::applyOffset(Vec2 offset) {
  if (container_->getPosition() == offset) return;
  container_->setPosition(offset);
  if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::addChild(Node* child) { container_->addChild(child); }
void ScrollView::addChild(Node* child, int localZOrder) {
  container_->addChild(child, localZOrder);
}
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
  container_->addChild(child, localZOrder, name);
}

bool ScrollView::containsWorldPoint(Vec2 worldPoint) const {
  const Vec2 local = convertToNodeSpace(worldPoint);
  return Rect(0.f, 0.f, viewSize_.width, viewSize_.height).containsPoint(local);
}

bool ScrollView::onTouchBegan(Vec2 location) {
  // Every new touch ends the last drag, also one this view does not take.
  dragging_ = false;
  if (!isVisibleInTree() || !containsWorldPoint(location)) return false;
  touching_ = true;
  animating_ = false;
  velocity_ = Vec2();
  touchStart_ = location;
  lastMoveTime_ = Director::getInstance().getTotalTime();
  return true;
}

void ScrollView::onTouchMoved(Vec2 location, Vec2 previous) {
  if (!touching_) return;
  if (!dragging_) {
    const Vec2 d = location - touchStart_;
    const float along = direction_ == Direction::VERTICAL     ? std::fabs(d.y)
                        : direction_ == Direction::HORIZONTAL ? std::fabs(d.x)
                                                              : std::hypot(d.x, d.y);
    // Measured from where the touch began, so slow small moves add up until they pass the slop.
    if (along <= kPressSlop) return;
    dragging_ = true;
  }
  // Converting both points gives the step in the view's own units, also under a scaled parent.
  // Only the latest step is applied; the distance covered within the slop is not caught up.
  Vec2 delta = convertToNodeSpace(location) - convertToNodeSpace(previous);
  if (direction_ == Direction::VERTICAL) delta.x = 0.f;
  if (direction_ == Direction::HORIZONTAL) delta.y = 0.f;
  moveContainer(getContentOffset() + delta);
  const double now = Director::getInstance().getTotalTime();
  // Several moves can arrive in one frame with no time between them; the frame interval as a floor
  // avoids a division by zero. A step of 12 units in 1/60 s gives 720 units per second.
  const double elapsed =
      std::max(now - lastMoveTime_, Director::getInstance().getAnimationInterval());
  velocity_ = delta * static_cast<float>(1.0 / elapsed);
  lastMoveTime_ = now;
}

void ScrollView::onTouchEnded() {
  if (!touching_) return;
  touching_ = false;
  // dragging_ stays set until the next touch, so menus asked after this
  // listener still see that the list was dragged.
  const double now = Director::getInstance().getTotalTime();
  // A finger that rested before lifting leaves an old velocity behind, which must not start a
  // fling.
  if (!dragging_ || now - lastMoveTime_ > kFlingWindow) velocity_ = Vec2();
}

void ScrollView::onEnter() {
  Node::onEnter();
  EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
  if (!touchListener_) {
    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->retain();
    touchListener_->setSwallowTouches(false);
    touchListener_->onTouchBegan = [this](Touch* t, Event*) {
      return onTouchBegan(t->getLocation());
    };
    touchListener_->onTouchMoved = [this](Touch* t, Event*) {
      onTouchMoved(t->getLocation(), t->getPreviousLocation());
    };
    touchListener_->onTouchEnded = [this](Touch*, Event*) { onTouchEnded(); };
    touchListener_->onTouchCancelled = [this](Touch*, Event*) { onTouchEnded(); };
  }
  if (!mouseListener_) {
    mouseListener_ = EventListenerMouse::create();
    mouseListener_->retain();
    mouseListener_->onScroll = [this](Vec2 location, float dy, Event* event) {
      if (!isVisibleInTree() || !containsWorldPoint(location)) return;
      animating_ = false;
      velocity_ = Vec2();
      Vec2 offset = getContentOffset();
      if (direction_ == Direction::HORIZONTAL) {
        offset.x -= dy * kWheelStep;
      } else {
        offset.y += dy * kWheelStep;
      }
      // Clamped even when the view is bounceable, so the wheel stops at the ends.
      applyOffset(clamped(offset));
      event->stopPropagation();
    };
  }
  dispatcher.addEventListenerWithSceneGraphPriority(touchListener_, this);
  dispatcher.addEventListenerWithSceneGraphPriority(mouseListener_, this);
  scheduleUpdate();
}

void ScrollView::onExit() {
  EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
  if (touchListener_) dispatcher.removeEventListener(touchListener_);
  if (mouseListener_) dispatcher.removeEventListener(mouseListener_);
  // The end of a touch may not be reported once the listener is gone, and update() does nothing
  // while this is set.
  touching_ = false;
  unscheduleUpdate();
  Node::onExit();
}

bool ScrollView::updateCanWait() const {
  if (animating_) return false;
  if (touching_) return true;  // it moves with the finger, that is with input
  if (velocity_.x != 0.f || velocity_.y != 0.f) return false;
  const Vec2 offset = getContentOffset();
  // Content out of range still needs a prompt update() to start the bounce back.
  return clamped(offset) == offset;
}

void ScrollView::update(float dt) {
  if (animating_) {
    animElapsed_ += dt;
    const double t = std::min(1.0, animElapsed_ / kAnimationSeconds);
    // The tolerance absorbs rounding in the summed frame times; the last step then sets the exact
    // goal.
    if (t + 1e-6 >= 1.0) {
      animating_ = false;
      applyOffset(animTo_);
    } else {
      // Halfway through, t = 0.5 gives 1 - 0.25 = 0.75 of the way.
      const float eased = static_cast<float>(1.0 - (1.0 - t) * (1.0 - t));  // ease out
      applyOffset(animFrom_ + (animTo_ - animFrom_) * eased);
    }
    return;
  }
  if (touching_) return;
  const Vec2 offset = getContentOffset();
  const Vec2 target = clamped(offset);
  if (velocity_.x != 0.f || velocity_.y != 0.f) {
    if (!(target == offset)) {
      velocity_ = Vec2();  // ran past an end: stop and bounce back below
    } else {
      moveContainer(offset + velocity_ * dt);
      // The exponent ties the slowdown to time, not to the number of frames: 1/60 s keeps 0.92 of
      // the speed, 1/30 s keeps 0.92 squared, about 0.85.
      velocity_ = velocity_ * std::pow(kDecelerationPerFrame, dt * 60.f);
      if (std::hypot(velocity_.x, velocity_.y) < kMinSpeed) velocity_ = Vec2();
      return;
    }
  }
  if (!(target == offset)) setContentOffset(target, true);
}

}  // namespace engine
