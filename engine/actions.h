// Timed actions run on nodes (Node::runAction). An action's first step happens
// in the frame after it was run (one run between frames, from input or at
// launch, steps in the next frame) and counts that frame's time; actions of a
// node tick only while the node is active. Start values (MoveBy's origin,
// FadeTo's opacity) are taken when the action is run, or for a step of a
// sequence when the step is reached.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/pool.h"
#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

class Node;

// Actions come from the pool: screens run new ones every few seconds.
class Action : public Ref, public Pooled {
 public:
  virtual void startWithTarget(Node* target);
  virtual void step(float dt) = 0;
  virtual bool isDone() const = 0;
  virtual void stop();
  Node* getTarget() const { return target_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }

 protected:
  Action() = default;
  Node* target_ = nullptr;  // weak: the target owns its running actions

 private:
  int tag_ = -1;
};

class FiniteTimeAction;
using ActionList = std::vector<FiniteTimeAction*, PoolAllocator<FiniteTimeAction*>>;

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  // t runs from 0 to 1 over the duration (an instant action gets 1 once).
  virtual void update(float t) = 0;

 protected:
  explicit FiniteTimeAction(float duration) : duration_(duration) {}
  double elapsed_ = 0.0;
  float duration_ = 0.f;
  bool started_ = false;
  bool done_ = false;
};

class DelayTime : public FiniteTimeAction {
 public:
  static DelayTime* create(float seconds);
  void update(float) override {}

 private:
  using FiniteTimeAction::FiniteTimeAction;
};

class CallFunc : public FiniteTimeAction {
 public:
  static CallFunc* create(std::function<void()> fn);
  void update(float t) override;

 private:
  explicit CallFunc(std::function<void()> fn) : FiniteTimeAction(0.f), fn_(std::move(fn)) {}
  std::function<void()> fn_;
  bool called_ = false;
};

// Runs its steps one after another; an instant step directly after a finished
// step runs in the same frame.
class Sequence : public FiniteTimeAction {
 public:
  static Sequence* create(std::initializer_list<FiniteTimeAction*> steps);
  static Sequence* create(const std::vector<FiniteTimeAction*>& steps);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  void update(float) override {}
  void stop() override;

 private:
  explicit Sequence(ActionList steps);
  ~Sequence() override;
  ActionList steps_;  // retained
  std::size_t current_ = 0;
  double boundary_ = 0.0;  // sum of the durations of the finished steps
};

// Runs its actions together; done when the longest is done.
class Spawn : public FiniteTimeAction {
 public:
  static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  void update(float) override {}
  void stop() override;

 private:
  explicit Spawn(ActionList actions);
  ~Spawn() override;
  ActionList actions_;  // retained
};

class MoveTo : public FiniteTimeAction {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  MoveTo(float duration, const Vec2& end) : FiniteTimeAction(duration), end_(end) {}
  Vec2 start_, end_;
};

class MoveBy : public FiniteTimeAction {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  MoveBy(float duration, const Vec2& delta) : FiniteTimeAction(duration), delta_(delta) {}
  Vec2 start_, delta_;
};

// Parabolic hops: `jumps` arcs of the given height while moving by delta.
class JumpBy : public FiniteTimeAction {
 public:
  static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  JumpBy(float duration, const Vec2& delta, float height, int jumps)
      : FiniteTimeAction(duration), delta_(delta), height_(height), jumps_(jumps) {}
  Vec2 start_, delta_;
  float height_;
  int jumps_;
};

class JumpTo : public JumpBy {
 public:
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
  void startWithTarget(Node* target) override;

 private:
  JumpTo(float duration, const Vec2& end, float height, int jumps)
      : JumpBy(duration, Vec2(), height, jumps), end_(end) {}
  Vec2 end_;
};

class ScaleTo : public FiniteTimeAction {
 public:
  static ScaleTo* create(float duration, float scale);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  ScaleTo(float duration, float scale) : FiniteTimeAction(duration), end_(scale) {}
  float start_ = 1.f, end_;
};

class FadeTo : public FiniteTimeAction {
 public:
  static FadeTo* create(float duration, std::uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  FadeTo(float duration, std::uint8_t opacity) : FiniteTimeAction(duration), end_(opacity) {}
  std::uint8_t start_ = 255, end_;
};

class FadeIn : public FadeTo {  // to 255
 public:
  static FadeIn* create(float duration);

 private:
  using FadeTo::FadeTo;
};

class FadeOut : public FadeTo {  // to 0
 public:
  static FadeOut* create(float duration);

 private:
  using FadeTo::FadeTo;
};

class Show : public FiniteTimeAction {
 public:
  static Show* create();
  void update(float t) override;

 private:
  Show() : FiniteTimeAction(0.f) {}
};

class Hide : public FiniteTimeAction {
 public:
  static Hide* create();
  void update(float t) override;

 private:
  Hide() : FiniteTimeAction(0.f) {}
};

// Removes the target from its parent (with cleanup) when it runs.
class RemoveSelf : public FiniteTimeAction {
 public:
  static RemoveSelf* create();
  void update(float t) override;

 private:
  RemoveSelf() : FiniteTimeAction(0.f) {}
};

class RepeatForever : public Action {
 public:
  static RepeatForever* create(FiniteTimeAction* action);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  void stop() override;

 private:
  explicit RepeatForever(FiniteTimeAction* action);
  ~RepeatForever() override;
  FiniteTimeAction* inner_;  // retained
};

// Owns the running actions of every node; ticked by the director.
class ActionManager {
 public:
  static ActionManager& getInstance();
  void addAction(Action* action, Node* target);  // first step next frame
  void removeAction(Action* action);
  void removeAllActionsFromTarget(Node* target);
  std::size_t numberOfRunningActionsInTarget(const Node* target) const;
  void tick(float dt);            // steps the actions of active targets
  bool hasActiveActions() const;  // some action of an active target steps next frame
  void clear();

 private:
  ActionManager() = default;
  struct Entry;
  void kill(Entry* entry);
  void compact();
  std::vector<Entry*> entries_;
  std::vector<Entry*> sweep_;  // reused, so finishing actions allocates nothing
  std::vector<Entry*> spare_;  // finished entries kept for the next actions
  bool ticking_ = false;
  bool dirty_ = false;
};

}  // namespace engine
