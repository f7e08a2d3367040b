// Touch and keyboard input: listeners and the dispatcher.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

class Node;

class Touch {
 public:
  int getId() const { return id_; }
  Vec2 getLocation() const { return location_; }  // design units, origin bottom-left
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  // Design units with the origin at the top-left of the visible area (y down).
  Vec2 getLocationInView() const;
  Vec2 getDelta() const { return location_ - previous_; }

  // Used by the dispatcher and the host.
  void setTouchInfo(int id, Vec2 location);

 private:
  int id_ = 0;
  Vec2 location_, previous_, start_;
  bool started_ = false;
};

class Event {
 public:
  enum class Type { TOUCH, KEYBOARD, MOUSE };
  explicit Event(Type t) : type_(t) {}
  Type getType() const { return type_; }
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }
  Node* getCurrentTarget() const { return target_; }
  void setCurrentTarget(Node* n) { target_ = n; }

 private:
  Type type_;
  bool stopped_ = false;
  Node* target_ = nullptr;
};

enum class KeyCode { BACK, ENTER, SPACE, OTHER };

class EventListener : public Ref {
 public:
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  Node* getAssociatedNode() const { return node_; }

 protected:
  EventListener() = default;

 private:
  bool enabled_ = true;
  bool registered_ = false;
  std::uint64_t order_ = 0;  // registration order, the tie-break on one node
  Node* node_ = nullptr;     // weak; cleared when the node is destroyed
  friend class EventDispatcher;
};

// One touch at a time. onTouchBegan returns whether the listener claims the
// touch; only a claiming listener gets moved / ended / cancelled. A claiming
// listener that swallows stops every later listener from seeing the touch.
class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  void setSwallowTouches(bool swallow) { swallow_ = swallow; }
  bool isSwallowTouches() const { return swallow_; }

  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

 private:
  bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;
};

// Mouse wheel, for scroll views on the desktop: dy in notches, > 0 scrolls
// content up.
class EventListenerMouse : public EventListener {
 public:
  static EventListenerMouse* create();
  std::function<void(Vec2 location, float dy, Event*)> onScroll;
};

// Listeners bound to a node (scene-graph priority) are asked in reverse draw
// order: highest global z order first, then the node drawn last in tree order;
// listeners on one node in the order they were added. One exception: a scroll
// view's own listener is asked just before the topmost node of its content, so
// it sees every touch on its rows (a row's menu may swallow) and can tell a
// drag from a press.
// A listener whose node is not active (not running, paused, or in a covered
// scene) gets nothing. Input is dropped while a scene transition runs.
class EventDispatcher {
 public:
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* node, bool recursive = false);
  void removeAllEventListeners();
  std::size_t listenerCount() const;

  // Fed by the host or the headless driver, in design coordinates.
  void dispatchTouchBegan(int id, Vec2 location);
  void dispatchTouchMoved(int id, Vec2 location);
  void dispatchTouchEnded(int id, Vec2 location);
  void dispatchTouchCancelled(int id);
  void dispatchKeyPressed(KeyCode key);
  void dispatchKeyReleased(KeyCode key);
  void dispatchScroll(Vec2 location, float dy);

  EventDispatcher();
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // Called by Node's destructor.
  void nodeDestroyed(Node* node);
  // Sends cancelled to every claimer of a touch in progress (the director does
  // this when it changes scenes, so no press stays half-done).
  void cancelAllTouches();

 private:
  void dispatchKey(KeyCode key, bool released);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
