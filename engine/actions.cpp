/*
 * Drives timed changes to nodes: ActionManager::tick() steps each live entry whose target is
 * active, and FiniteTimeAction::step() turns the elapsed time into a fraction that update()
 * applies to the node. Sequence, Spawn and RepeatForever pass start, step and stop on to the
 * actions they retain. An action must be started before it is stepped, since target_ doubles as
 * the running flag: stop() clears it, and the containers look at it again after each inner step
 * because a callback may have stopped them. Removal only marks an entry dead; compact() releases
 * the action later.
 */
#include "engine/actions.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/settings.h"

namespace engine {

namespace {

// Absorbs rounding in the summed frame times: with a duration of 1, an elapsed 0.9999995 already
// counts as the end instead of costing one more frame.
constexpr double kTolerance = 1e-6;

// The creating reference goes to the autorelease pool, so whoever keeps the action must retain it,
// as the containers and addAction() do.
template <class T>
T* autoreleased(T* action) {
  action->autorelease();
  return action;
}

// Nulls are dropped rather than ending the list, so {a, null, b} gives a and b, and the containers
// can dereference their actions unchecked.
template <typename List>
ActionList nonNull(const List& list) {
  ActionList out;
  out.reserve(list.size());
  for (FiniteTimeAction* a : list) {
    if (a) out.push_back(a);
  }
  return out;
}

}  // namespace

// --- Action -------------------------------------------------------------------

void Action::startWithTarget(Node* target) { target_ = target; }

void Action::stop() { target_ = nullptr; }

// --- FiniteTimeAction -----------------------------------------------------------

void FiniteTimeAction::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  // Clearing the progress is what lets the same action run again, as RepeatForever needs.
  elapsed_ = 0.0;
  started_ = true;
  done_ = false;
}

// With a duration of 2, a first dt of 0.5 gives update(0.25). A zero duration takes the first
// branch, which also keeps it out of the division. done_ is set before update(1), so code called
// from there already finds the action finished.
void FiniteTimeAction::step(float dt) {
  if (done_ || !target_) return;
  elapsed_ += dt;
  if (duration_ <= 0.f || elapsed_ + kTolerance >= duration_) {
    done_ = true;
    update(1.f);
  } else {
    update(static_cast<float>(elapsed_ / duration_));
  }
}

bool FiniteTimeAction::isDone() const { return done_; }

// --- instant and simple actions ----------------------------------------------------

DelayTime* DelayTime::create(float seconds) {
  // A negative time becomes 0; otherwise it would shorten the total and the boundary of a sequence
  // holding it.
  return autoreleased(new DelayTime(std::max(0.f, seconds)));
}

CallFunc* CallFunc::create(std::function<void()> fn) {
  return autoreleased(new CallFunc(std::move(fn)));
}

void CallFunc::update(float t) {
  (void)t;
  // step() delivers t = 1 once per start, so a repeated round calls again.
  called_ = true;
  // Calling an empty std::function would throw, so an action without one simply finishes.
  if (fn_) fn_();
}

Show* Show::create() { return autoreleased(new Show()); }
void Show::update(float) {
  if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }
void RemoveSelf::update(float) {
  // This can stop the running action and drop the node, so nothing here touches target_
  // afterwards.
  if (target_) target_->removeFromParent();
}

// --- Sequence -------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> steps) {
  return autoreleased(new Sequence(nonNull(steps)));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& steps) {
  return autoreleased(new Sequence(nonNull(steps)));
}

namespace {
float totalDuration(const ActionList& steps) {
  float sum = 0.f;
  for (FiniteTimeAction* a : steps) sum += a->getDuration();
  return sum;
}
float longestDuration(const ActionList& actions) {
  float longest = 0.f;
  for (FiniteTimeAction* a : actions) longest = std::max(longest, a->getDuration());
  return longest;
}
}  // namespace

// The base class is initialised before steps_, so the durations are summed before the list is
// moved away.
Sequence::Sequence(ActionList steps)
    : FiniteTimeAction(totalDuration(steps)), steps_(std::move(steps)) {
  for (FiniteTimeAction* a : steps_) a->retain();
}

Sequence::~Sequence() {
  for (FiniteTimeAction* a : steps_) a->release();
}

void Sequence::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  current_ = 0;
  boundary_ = 0.0;
  if (!steps_.empty()) steps_[0]->startWithTarget(target);
}

// Example: a 0.5 delay, then a move of 1.0, with 0.4 elapsed and dt 0.3. The delay ends, elapsed_
// is 0.7 and boundary_ 0.5, so the move starts and gets the remaining 0.2 in the same call.
void Sequence::step(float dt) {
  if (done_ || !target_) return;
  elapsed_ += dt;
  float carry = dt;
  while (current_ < steps_.size()) {
    FiniteTimeAction* current = steps_[current_];
    current->step(carry);
    if (!target_) return;  // the step stopped us (stopAllActions, RemoveSelf)
    if (!current->isDone()) return;
    // Adding nominal durations keeps frame overshoot from piling up over the steps. The clamp
    // below is for a step that ended early within the tolerance, which would otherwise hand on a
    // slightly negative time.
    boundary_ += current->getDuration();
    // The time past the finished step's end goes to the next one; an instant
    // step after it therefore runs in this same frame.
    carry = static_cast<float>(std::max(0.0, elapsed_ - boundary_));
    ++current_;
    if (current_ < steps_.size()) steps_[current_]->startWithTarget(target_);
  }
  // Reached when the last step has finished, or at once for an empty sequence.
  done_ = true;
}

bool Sequence::isDone() const { return done_; }

void Sequence::stop() {
  // current_ equals the list's size once the sequence has finished or when it is empty, hence the
  // bounds check.
  if (current_ < steps_.size() && steps_[current_]->getTarget()) steps_[current_]->stop();
  FiniteTimeAction::stop();
}

// --- Spawn ----------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
  return autoreleased(new Spawn(nonNull(actions)));
}

Spawn::Spawn(ActionList actions)
    : FiniteTimeAction(longestDuration(actions)), actions_(std::move(actions)) {
  for (FiniteTimeAction* a : actions_) a->retain();
}

Spawn::~Spawn() {
  for (FiniteTimeAction* a : actions_) a->release();
}

void Spawn::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

// Each unfinished action gets the full dt. With delays of 0.2 and 0.5 and steps of 0.3, the second
// step ends the spawn at 0.6; an enclosing sequence counts only 0.5 for it and carries the 0.1 on.
void Spawn::step(float dt) {
  if (done_ || !target_) return;
  elapsed_ += dt;
  bool allDone = true;
  for (FiniteTimeAction* a : actions_) {
    if (!a->isDone()) a->step(dt);
    if (!target_) return;
    if (!a->isDone()) allDone = false;
  }
  done_ = allDone;
}

bool Spawn::isDone() const { return done_; }

void Spawn::stop() {
  for (FiniteTimeAction* a : actions_) {
    if (a->getTarget()) a->stop();
  }
  FiniteTimeAction::stop();
}

// --- interval actions -------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  return autoreleased(new MoveTo(duration, position));
}

void MoveTo::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  start_ = target->getPosition();
}

void MoveTo::update(float t) {
  if (!target_) return;
  // The end is set directly, as the interpolation can miss it by a rounding error.
  target_->setPosition(t >= 1.f ? end_ : start_ + (end_ - start_) * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  return autoreleased(new MoveBy(duration, delta));
}

void MoveBy::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  start_ = target->getPosition();
}

void MoveBy::update(float t) {
  // Placed from start_, not from where the node is now, so two moves running on one node do not
  // add up: the later update wins.
  if (target_) target_->setPosition(start_ + delta_ * t);
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
  return autoreleased(new JumpBy(duration, delta, height, jumps));
}

void JumpBy::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  start_ = target->getPosition();
}

void JumpBy::update(float t) {
  if (!target_) return;
  if (t >= 1.f) {
    target_->setPosition(start_ + delta_);
    return;
  }
  // frac is the position within the current hop, and 4 * frac * (1 - frac) peaks at 1 in its
  // middle. With 2 jumps and height 40, t = 0.125 gives frac 0.25 and a lift of 30, and t = 0.25
  // gives the full 40.
  const float frac = std::fmod(t * static_cast<float>(std::max(jumps_, 1)), 1.f);
  const float y = height_ * 4.f * frac * (1.f - frac) + delta_.y * t;
  target_->setPosition(start_ + Vec2(delta_.x * t, y));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
  return autoreleased(new JumpTo(duration, position, height, jumps));
}

void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  // Needs the start_ just taken by JumpBy. A repeated round begins at end_, so its delta is zero
  // and the node hops in place.
  delta_ = end_ - start_;
}

ScaleTo* ScaleTo::create(float duration, float scale) {
  return autoreleased(new ScaleTo(duration, scale));
}

void ScaleTo::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  start_ = target->getScale();
}

void ScaleTo::update(float t) {
  if (target_) target_->setScale(t >= 1.f ? end_ : start_ + (end_ - start_) * t);
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
  return autoreleased(new FadeTo(duration, opacity));
}

void FadeTo::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  start_ = target->getOpacity();
}

void FadeTo::update(float t) {
  if (!target_) return;
  // Computed in float because a fade down has a negative difference: from 255 to 0 at t = 0.5
  // gives 127.5, rounded to 128.
  const float value = static_cast<float>(start_) + (static_cast<float>(end_) - start_) * t;
  target_->setOpacity(static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.f, 255.f))));
}

// Fades from the node's opacity at the start, not from 0, so a node already at 255 shows no
// change.
FadeIn* FadeIn::create(float duration) { return autoreleased(new FadeIn(duration, 255)); }
FadeOut* FadeOut::create(float duration) { return autoreleased(new FadeOut(duration, 0)); }

// --- RepeatForever -------------------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
  // addAction() ignores a null action, so this result can be passed to it.
  if (!action) return nullptr;
  return autoreleased(new RepeatForever(action));
}

RepeatForever::RepeatForever(FiniteTimeAction* action) : inner_(action) { inner_->retain(); }

RepeatForever::~RepeatForever() { inner_->release(); }

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  inner_->startWithTarget(target);
}

// Time past the end of a round is dropped: a 1.0 delay stepped by 0.3 ends at 1.2, and the next
// round starts from zero.
void RepeatForever::step(float dt) {
  if (!target_) return;
  inner_->step(dt);
  if (!target_) return;
  // One round per frame at most, so an instant inner action cannot spin.
  if (inner_->isDone()) inner_->startWithTarget(target_);
}

void RepeatForever::stop() {
  if (inner_->getTarget()) inner_->stop();
  Action::stop();
}

// --- ActionManager ---------------------------------------------------------------------

namespace {
constexpr std::size_t kSpareEntries = 64;
}  // namespace

// A dead entry keeps its action retained until compact() sweeps it, but its target may be gone, so
// dead is tested before target is used.
struct ActionManager::Entry {
  Node* target = nullptr;    // weak: the node removes its actions when destroyed
  Action* action = nullptr;  // retained
  std::uint64_t armedFrame = 0;
  bool dead = false;
};

ActionManager& ActionManager::getInstance() {
  // Never deleted, so nodes destroyed during program exit can still reach it.
  static ActionManager* instance = new ActionManager();
  return *instance;
}

void ActionManager::addAction(Action* action, Node* target) {
  if (!action || !target) return;
  for (Entry* e : entries_) {
    // An action holds a single target and a single progress, so it cannot run twice at once.
    if (!e->dead && e->action == action) return;  // already running
  }
  action->retain();
  Entry* e = nullptr;
  if (spare_.empty()) {
    e = new Entry();
  } else {
    e = spare_.back();
    spare_.pop_back();
    *e = Entry();
  }
  e->target = target;
  e->action = action;
  e->armedFrame = Director::getInstance().getTotalFrames();
  entries_.push_back(e);
  ++target->actionCount_;
  action->startWithTarget(target);
}

// Does not release the action, since this may be called from inside that action's own step. The
// count drops here rather than in compact(), so it is right at once.
void ActionManager::kill(Entry* e) {
  if (e->dead) return;
  e->dead = true;
  --e->target->actionCount_;
  dirty_ = true;
  if (e->action->getTarget()) e->action->stop();
}

void ActionManager::compact() {
  // Releasing can destroy nodes, which call back in here; those calls only
  // mark entries (ticking_ is held) and this loop sweeps again.
  while (!ticking_ && dirty_) {
    // Cleared before the sweep, so that a kill during a release sets it again and causes another
    // pass.
    dirty_ = false;
    std::size_t kept = 0;
    for (Entry* e : entries_) {
      if (e->dead) {
        sweep_.push_back(e);
      } else {
        entries_[kept++] = e;
      }
    }
    entries_.resize(kept);
    ticking_ = true;
    for (Entry* e : sweep_) {
      e->action->release();
      if (spare_.size() < kSpareEntries) {
        spare_.push_back(e);
      } else {
        delete e;
      }
    }
    sweep_.clear();
    ticking_ = false;
  }
}

void ActionManager::removeAction(Action* action) {
  for (Entry* e : entries_) {
    if (!e->dead && e->action == action) kill(e);
  }
  compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  // The count spares nodes without actions the scan over all entries.
  if (!target || target->actionCount_ == 0) return;
  for (Entry* e : entries_) {
    if (!e->dead && e->target == target) kill(e);
  }
  compact();
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
  return target ? target->actionCount_ : 0;
}

bool ActionManager::hasActiveActions() const {
  for (const Entry* e : entries_) {
    if (!e->dead && e->target->isActive()) return true;
  }
  return false;
}

void ActionManager::tick(float dt) {
  const std::uint64_t frame = Director::getInstance().getTotalFrames();
  ticking_ = true;
  // Steps may append entries and reallocate the vector, so the loop goes by index and stops at the
  // old size.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i];
    // An action added in frame 100 is skipped while the frame is 100 and first steps in 101.
    if (e->dead || e->armedFrame >= frame || !e->target->isActive()) continue;
    Settings::Group saveGroup;  // one commit per action step
    e->action->step(dt);
    if (!e->dead && e->action->isDone()) kill(e);
  }
  // Must come before compact(), which does nothing while ticking_ is set.
  ticking_ = false;
  compact();
}

void ActionManager::clear() {
  for (Entry* e : entries_) kill(e);
  const bool wasTicking = ticking_;
  ticking_ = false;
  compact();
  ticking_ = wasTicking;
}

}  // namespace engine
