/*
 * Delivers touch, key and wheel input to listeners bound to scene nodes. Each began, key or wheel
 * dispatch builds a ranked list of listeners whose nodes are active in the running scene, then
 * asks them in turn until the event is stopped or, for a touch, swallowed. Listeners that claim a
 * touch are remembered under its id, and its later moves, end or cancel go to them without ranking
 * again. Handlers may add or remove listeners or dispatch again, so removal only marks a listener,
 * and a sweep drops the marked ones once the outermost dispatch has finished.
 */
#include "engine/events.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/settings.h"

namespace engine {

// --- Touch and listeners -----------------------------------------------------------

Vec2 Touch::getLocationInView() const {
  const Size visible = Director::getInstance().getVisibleSize();
  // Flips y only: with a visible height of 720, a touch at y 700 gives 20.
  return Vec2(location_.x, visible.height - location_.y);
}

void Touch::setTouchInfo(int id, Vec2 location) {
  id_ = id;
  // The first call sets start and previous to the same point, so the delta begins at zero. Began
  // at (10, 10) then moved to (14, 10) gives a delta of (4, 0), while start stays (10, 10).
  if (!started_) {
    start_ = location;
    previous_ = location;
    started_ = true;
  } else {
    previous_ = location_;
  }
  location_ = location;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  auto* l = new EventListenerTouchOneByOne();
  // The caller gets no reference of its own; registering the listener retains it, which keeps it
  // alive after the pool drains.
  l->autorelease();
  return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
  auto* l = new EventListenerKeyboard();
  l->autorelease();
  return l;
}

EventListenerMouse* EventListenerMouse::create() {
  auto* l = new EventListenerMouse();
  l->autorelease();
  return l;
}

// --- dispatcher ----------------------------------------------------------------------

namespace {

enum class Kind { TOUCH, KEYBOARD, MOUSE };

// Tests the real type, which is what makes the static_cast in each dispatch method valid.
bool isKind(EventListener* l, Kind kind) {
  switch (kind) {
    case Kind::TOUCH:
      return dynamic_cast<EventListenerTouchOneByOne*>(l) != nullptr;
    case Kind::KEYBOARD:
      return dynamic_cast<EventListenerKeyboard*>(l) != nullptr;
    case Kind::MOUSE:
      return dynamic_cast<EventListenerMouse*>(l) != nullptr;
  }
  return false;
}

struct Candidate {
  std::uint64_t rank;  // higher is asked first
  std::uint64_t order;
  EventListener* listener;
};

}  // namespace

struct EventDispatcher::Impl {
  std::vector<EventListener*> listeners;  // retained, in registration order
  std::uint64_t nextOrder = 0;
  // Depth, not a flag, because a handler can dispatch again. Only when it is back at 0 may sweep
  // change the list.
  int dispatching = 0;
  bool dirty = false;

  struct TouchState {
    int id = 0;
    Touch touch;
    std::vector<EventListenerTouchOneByOne*> claimers;  // retained
  };
  // One slot per touch id, reused when the id comes back. The unique_ptr keeps a TouchState at a
  // fixed address if a handler starts another touch and the vector grows.
  std::vector<std::unique_ptr<TouchState>> touches;

  // Scratch buffers kept between dispatches.
  std::vector<Node*> drawOrder;
  std::vector<Candidate> candidates;
  std::uint64_t stamp = 0;

  // Only marks, without erasing or releasing, so it can be called while the list is being walked.
  // A second call does nothing.
  void unregister(EventListener* l) {
    if (!l->registered_) return;
    l->registered_ = false;
    l->node_ = nullptr;  // weak: the node may go away while the listener is kept
    dirty = true;
  }

  void sweep() {
    if (dispatching > 0 || !dirty) return;
    dirty = false;
    // Compacts in place and keeps registration order. The dropped listeners are released only
    // after the list is consistent again, since a release can run code that adds or removes
    // listeners.
    std::size_t kept = 0;
    std::vector<EventListener*> gone;
    for (EventListener* l : listeners) {
      if (l->registered_) {
        listeners[kept++] = l;
      } else {
        gone.push_back(l);
      }
    }
    listeners.resize(kept);
    ++dispatching;  // releases can destroy nodes that call back in
    for (EventListener* l : gone) l->release();
    --dispatching;
    // Removals made during those releases were held back by the raised depth, so they are handled
    // here.
    if (dirty) sweep();
  }

  TouchState* findTouch(int id) {
    for (auto& t : touches) {
      if (t->id == id) return t.get();
    }
    return nullptr;
  }

  static void releaseClaimers(TouchState& state) {
    for (EventListenerTouchOneByOne* l : state.claimers) l->release();
    state.claimers.clear();  // keeps the buffer for the next touch
  }

  // Fills `out` with the listeners of `kind` that may receive an event now,
  // top of the running scene first. A dispatch from inside a handler gets its
  // own list, so the outer one stays intact.
  std::vector<Candidate>& collect(Kind kind, std::vector<Candidate>& nested) {
    // Must be called before the caller raises dispatching; otherwise an outermost dispatch would
    // not use the shared buffer.
    std::vector<Candidate>& out = dispatching > 0 ? nested : candidates;
    out.clear();
    Scene* scene = Director::getInstance().getRunningScene();
    if (!scene) return out;
    drawOrder.clear();
    collectInDrawOrder(scene, drawOrder);
    // A fresh stamp marks the nodes in this draw order. A node left out keeps an older stamp, so
    // its listeners are skipped without clearing anything.
    ++stamp;
    for (std::size_t i = 0; i < drawOrder.size(); ++i) {
      drawOrder[i]->touchStamp_ = stamp;
      drawOrder[i]->touchIndex_ = static_cast<std::uint32_t>(i);
    }
    for (EventListener* l : listeners) {
      if (!l->registered_ || !l->enabled_ || !l->node_) continue;
      Node* node = l->node_;
      if (node->touchStamp_ != stamp || !node->isActive() || !isKind(l, kind)) continue;
      // Doubling leaves an odd slot between neighbouring nodes. A scroll view at index 3 whose
      // content reaches index 6 gets 13: ahead of its last row at 12, but behind a node drawn
      // later, at 14.
      std::uint64_t rank = 2 * static_cast<std::uint64_t>(node->touchIndex_);
      if (dynamic_cast<ScrollView*>(node)) rank = 2 * topmostIndex(node) + 1;
      out.push_back({rank, l->order_, l});
    }
    std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
      if (a.rank != b.rank) return a.rank > b.rank;
      return a.order < b.order;
    });
    return out;
  }

  // Highest draw index in the whole subtree, not just the last child, because global z order can
  // draw a descendant out of tree order.
  std::uint64_t topmostIndex(const Node* node) const {
    std::uint64_t top = node->touchIndex_;
    for (const Node* child : node->getChildren()) top = std::max(top, topmostIndex(child));
    return top;
  }

  template <class Fn>
  void toClaimers(int id, Vec2 location, bool finish, Fn&& call) {
    TouchState* state = findTouch(id);
    if (!state) return;
    // Updated before the handlers run, so an ended touch also has a delta measured from the last
    // reported position.
    state->touch.setTouchInfo(id, location);
    Event event(Event::Type::TOUCH);
    ++dispatching;
    // Indexed with the size read again each time, since a handler may cancel this same touch and
    // empty the list.
    for (std::size_t i = 0; i < state->claimers.size(); ++i) {
      EventListenerTouchOneByOne* l = state->claimers[i];
      if (!l->registered_ || !l->enabled_ || !l->node_ || !l->node_->isActive()) continue;
      event.setCurrentTarget(l->node_);
      call(l, &state->touch, &event);
      if (event.isStopped()) break;
    }
    --dispatching;
    // Each claimer is released here, including one that was skipped or not reached because the
    // event was stopped. Later moves for this id then find nobody to call.
    if (finish) {
      releaseClaimers(*state);
      state->touch = Touch();
    }
    sweep();
  }
};

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() {
  for (auto& t : impl_->touches) Impl::releaseClaimers(*t);
  std::vector<EventListener*> listeners;
  // The list is emptied and each listener detached before the first release, so a node destroyed
  // by a release that calls back in finds nothing to walk.
  listeners.swap(impl_->listeners);
  for (EventListener* l : listeners) {
    l->registered_ = false;
    l->node_ = nullptr;
  }
  for (EventListener* l : listeners) l->release();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (!listener || !node || listener->registered_) return;
  listener->registered_ = true;
  listener->node_ = node;
  // A listener added again gets a new number, so it goes behind the others on its node even if it
  // kept its old place in the list.
  listener->order_ = ++impl_->nextOrder;
  node->hasListeners_ = true;
  // Removed during a dispatch and added again before the sweep: still listed.
  auto& list = impl_->listeners;
  if (std::find(list.begin(), list.end(), listener) != list.end()) return;
  listener->retain();
  list.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (!listener) return;
  impl_->unregister(listener);
  impl_->sweep();
}

namespace {
// Walks up the parents; a node counts as part of its own subtree.
bool isInSubtree(const Node* node, const Node* root) {
  for (const Node* n = node; n; n = n->getParent()) {
    if (n == root) return true;
  }
  return false;
}
}  // namespace

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
  if (!node) return;
  for (EventListener* l : impl_->listeners) {
    if (!l->node_) continue;
    if (l->node_ == node || (recursive && isInSubtree(l->node_, node))) impl_->unregister(l);
  }
  impl_->sweep();
}

void EventDispatcher::removeAllEventListeners() {
  for (EventListener* l : impl_->listeners) impl_->unregister(l);
  impl_->sweep();
}

std::size_t EventDispatcher::listenerCount() const {
  // Marked listeners can stay in the list until the sweep, so the list's size would count too many
  // during a dispatch.
  return static_cast<std::size_t>(
      std::count_if(impl_->listeners.begin(), impl_->listeners.end(),
                    [](const EventListener* l) { return l->registered_; }));
}

void EventDispatcher::nodeDestroyed(Node* node) {
  for (EventListener* l : impl_->listeners) {
    // Compares the pointer without reading through it, as the node is being destroyed.
    if (l->node_ == node) impl_->unregister(l);
  }
  impl_->sweep();
}

void EventDispatcher::dispatchTouchBegan(int id, Vec2 location) {
  // One input event is one commit of the save.
  Settings::Group saveGroup;
  if (Director::getInstance().isInTransition()) return;
  Impl& d = *impl_;
  Impl::TouchState* state = d.findTouch(id);
  if (!state) {
    d.touches.push_back(std::make_unique<Impl::TouchState>());
    state = d.touches.back().get();
    state->id = id;
  }
  // A began for a touch still in progress: the old one is over.
  if (!state->claimers.empty()) {
    dispatchTouchCancelled(id);
    state = d.findTouch(id);
  }
  state->touch = Touch();
  state->touch.setTouchInfo(id, location);

  std::vector<Candidate> nested;
  std::vector<Candidate>& candidates = d.collect(Kind::TOUCH, nested);
  Event event(Event::Type::TOUCH);
  // Holds back the sweep, so the raw pointers in candidates stay valid even if a handler removes
  // their listeners.
  ++d.dispatching;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    auto* l = static_cast<EventListenerTouchOneByOne*>(candidates[i].listener);
    // An earlier handler may have removed, paused or covered this one's node.
    if (!l->registered_ || !l->enabled_ || !l->node_ || !l->node_->isActive()) continue;
    event.setCurrentTarget(l->node_);
    const bool claimed = l->onTouchBegan ? l->onTouchBegan(&state->touch, &event) : false;
    // A handler that claims the touch but removes its own listener is not recorded. The extra
    // reference keeps a claimer alive until the touch finishes, even if it is unregistered before
    // then.
    if (claimed && l->registered_) {
      l->retain();
      state->claimers.push_back(l);
      if (l->isSwallowTouches()) break;
    }
    if (event.isStopped()) break;
  }
  --d.dispatching;
  d.sweep();
}

void EventDispatcher::dispatchTouchMoved(int id, Vec2 location) {
  Settings::Group saveGroup;
  if (Director::getInstance().isInTransition()) return;
  impl_->toClaimers(id, location, false, [](EventListenerTouchOneByOne* l, Touch* t, Event* e) {
    if (l->onTouchMoved) l->onTouchMoved(t, e);
  });
}

void EventDispatcher::dispatchTouchEnded(int id, Vec2 location) {
  Settings::Group saveGroup;
  if (Director::getInstance().isInTransition()) return;
  impl_->toClaimers(id, location, true, [](EventListenerTouchOneByOne* l, Touch* t, Event* e) {
    if (l->onTouchEnded) l->onTouchEnded(t, e);
  });
}

// Unlike began, moved and ended, this is not dropped during a transition, so claimers can still be
// told that their touch is over.
void EventDispatcher::dispatchTouchCancelled(int id) {
  Settings::Group saveGroup;
  Impl::TouchState* state = impl_->findTouch(id);
  if (!state) return;
  // Reusing the last location makes previous equal to current, so handlers see a zero delta.
  const Vec2 location = state->touch.getLocation();
  impl_->toClaimers(id, location, true, [](EventListenerTouchOneByOne* l, Touch* t, Event* e) {
    if (l->onTouchCancelled) l->onTouchCancelled(t, e);
  });
}

void EventDispatcher::cancelAllTouches() {
  // Indexed because a cancel handler may begin a new touch and grow the vector. Touches nobody
  // claimed are skipped.
  for (std::size_t i = 0; i < impl_->touches.size(); ++i) {
    if (!impl_->touches[i]->claimers.empty()) dispatchTouchCancelled(impl_->touches[i]->id);
  }
}

namespace {

// Both key events walk the same listeners; only the callback differs.
using KeyCallback = std::function<void(KeyCode, Event*)> EventListenerKeyboard::*;

}  // namespace

// Keys have no claiming: each active listener in rank order gets the key until one stops the
// event, and a release is ranked afresh, so it may reach other listeners than the press did.
void EventDispatcher::dispatchKey(KeyCode key, bool released) {
  Settings::Group saveGroup;
  if (Director::getInstance().isInTransition()) return;
  const KeyCallback callback =
      released ? &EventListenerKeyboard::onKeyReleased : &EventListenerKeyboard::onKeyPressed;
  Impl& d = *impl_;
  std::vector<Candidate> nested;
  std::vector<Candidate>& candidates = d.collect(Kind::KEYBOARD, nested);
  Event event(Event::Type::KEYBOARD);
  ++d.dispatching;
  for (const Candidate& c : candidates) {
    auto* l = static_cast<EventListenerKeyboard*>(c.listener);
    if (!l->registered_ || !l->enabled_ || !l->node_ || !l->node_->isActive()) continue;
    event.setCurrentTarget(l->node_);
    if (l->*callback) (l->*callback)(key, &event);
    if (event.isStopped()) break;
  }
  --d.dispatching;
  d.sweep();
}

void EventDispatcher::dispatchKeyPressed(KeyCode key) { dispatchKey(key, false); }

void EventDispatcher::dispatchKeyReleased(KeyCode key) { dispatchKey(key, true); }

// The location is passed on but not used to choose listeners, so a handler has to check for itself
// whether the pointer is over its node.
void EventDispatcher::dispatchScroll(Vec2 location, float dy) {
  Settings::Group saveGroup;
  if (Director::getInstance().isInTransition()) return;
  Impl& d = *impl_;
  std::vector<Candidate> nested;
  std::vector<Candidate>& candidates = d.collect(Kind::MOUSE, nested);
  Event event(Event::Type::MOUSE);
  ++d.dispatching;
  for (const Candidate& c : candidates) {
    auto* l = static_cast<EventListenerMouse*>(c.listener);
    if (!l->registered_ || !l->enabled_ || !l->node_ || !l->node_->isActive()) continue;
    event.setCurrentTarget(l->node_);
    if (l->onScroll) l->onScroll(location, dy, &event);
    if (event.isStopped()) break;
  }
  --d.dispatching;
  d.sweep();
}

}  // namespace engine
