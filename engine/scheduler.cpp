#include "engine/scheduler.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/settings.h"

namespace engine {

namespace {

constexpr double kTolerance = 1e-6;

std::size_t keyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

struct Timer {
  Node* target = nullptr;  // weak: the node unschedules itself when destroyed
  std::string key;
  std::size_t hash = 0;  // of key
  std::function<void(float)> callback;
  double interval = 0.0;
  double elapsed = 0.0;
  std::uint64_t armedFrame = 0;
  bool once = false;
  bool dead = false;
};

struct UpdateEntry {
  Node* target = nullptr;
  std::uint64_t armedFrame = 0;
  bool dead = false;
};

// Work armed during frame N (or between frames N and N + 1) first counts in
// frame N + 1; the director numbers a frame as it starts.
std::uint64_t currentFrame() { return Director::getInstance().getTotalFrames(); }

}  // namespace

struct Scheduler::Impl {
  std::vector<Timer*> timers;  // in order of first arming; stable addresses
  std::vector<UpdateEntry> updates;
  bool ticking = false;
  bool dirty = false;

  void kill(Timer* t) {
    if (t->dead) return;
    t->dead = true;
    --t->target->scheduledCount_;
    dirty = true;
  }
  void kill(UpdateEntry& u) {
    if (u.dead) return;
    u.dead = true;
    --u.target->scheduledCount_;
    dirty = true;
  }
  std::vector<Timer*> sweep;  // reused; deleting a callback can destroy nodes
  void compact() {
    while (!ticking && dirty) {
      dirty = false;
      std::size_t kept = 0;
      for (Timer* t : timers) {
        if (t->dead) {
          sweep.push_back(t);
        } else {
          timers[kept++] = t;
        }
      }
      timers.resize(kept);
      updates.erase(std::remove_if(updates.begin(), updates.end(),
                                   [](const UpdateEntry& u) { return u.dead; }),
                    updates.end());
      ticking = true;  // nested unschedules only mark; this loop sweeps again
      for (Timer* t : sweep) delete t;
      sweep.clear();
      ticking = false;
    }
  }
  Timer* find(const Node* target, std::string_view key) const {
    if (!target || target->scheduledCount_ == 0) return nullptr;
    const std::size_t hash = keyHash(key);
    for (Timer* t : timers) {
      if (t->target == target && t->hash == hash && !t->dead && t->key == key) return t;
    }
    return nullptr;
  }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() {
  // Forget every target before deleting callbacks: a callback may hold the
  // last reference to some node.
  for (Timer* t : impl_->timers) {
    if (!t->dead) --t->target->scheduledCount_;
    t->dead = true;
  }
  for (UpdateEntry& u : impl_->updates) {
    if (!u.dead) --u.target->scheduledCount_;
  }
  impl_->updates.clear();
  std::vector<Timer*> timers;
  timers.swap(impl_->timers);
  for (Timer* t : timers) delete t;
}

void Scheduler::schedule(Node* target, const std::function<void(float)>& callback, float interval,
                         std::string_view key, bool once) {
  if (!target || !callback) return;
  if (Timer* t = impl_->find(target, key)) {
    t->interval = interval;  // the counted time runs on
    return;
  }
  Timer* t = new Timer();
  t->target = target;
  t->key = key;
  t->hash = keyHash(key);
  t->callback = callback;
  t->interval = interval;
  t->armedFrame = currentFrame();
  t->once = once;
  impl_->timers.push_back(t);
  ++target->scheduledCount_;
}

bool Scheduler::rearm(Node* target, float interval, std::string_view key) {
  Timer* t = impl_->find(target, key);
  if (!t) return false;
  t->interval = interval;  // the counted time runs on
  return true;
}

void Scheduler::unschedule(Node* target, std::string_view key) {
  if (Timer* t = impl_->find(target, key)) {
    impl_->kill(t);
    impl_->compact();
  }
}

void Scheduler::unscheduleTimersForTarget(Node* target) {
  if (!target || target->scheduledCount_ == 0) return;
  for (Timer* t : impl_->timers) {
    if (t->target == target) impl_->kill(t);
  }
  impl_->compact();
}

void Scheduler::unscheduleAllForTarget(Node* target) {
  if (!target || target->scheduledCount_ == 0) return;
  for (Timer* t : impl_->timers) {
    if (t->target == target) impl_->kill(t);
  }
  for (UpdateEntry& u : impl_->updates) {
    if (u.target == target) impl_->kill(u);
  }
  impl_->compact();
}

bool Scheduler::isScheduled(const Node* target, std::string_view key) const {
  return impl_->find(target, key) != nullptr;
}

void Scheduler::scheduleUpdate(Node* target) {
  if (!target) return;
  for (const UpdateEntry& u : impl_->updates) {
    if (!u.dead && u.target == target) return;
  }
  impl_->updates.push_back({target, currentFrame(), false});
  ++target->scheduledCount_;
}

void Scheduler::unscheduleUpdate(Node* target) {
  for (UpdateEntry& u : impl_->updates) {
    if (u.target == target) impl_->kill(u);
  }
  impl_->compact();
}

double Scheduler::secondsUntilDue() const {
  double soonest = std::numeric_limits<double>::infinity();
  for (const UpdateEntry& u : impl_->updates) {
    if (u.dead || !u.target->isActive()) continue;
    if (!u.target->updateCanWait()) return 0.0;
    soonest = kWaitingUpdateSeconds;
  }
  for (const Timer* t : impl_->timers) {
    if (t->dead || !t->target->isActive()) continue;
    soonest = std::min(soonest, std::max(0.0, t->interval - t->elapsed));
  }
  return soonest;
}

void Scheduler::tick(float dt) {
  const std::uint64_t frame = currentFrame();
  impl_->ticking = true;

  // Updates first. Index loops: callbacks may add entries (they start next
  // frame) and may remove any entry (marked dead, swept after the tick).
  const std::size_t updateCount = impl_->updates.size();
  for (std::size_t i = 0; i < updateCount; ++i) {
    UpdateEntry& u = impl_->updates[i];
    if (u.dead || u.armedFrame >= frame || !u.target->isActive()) continue;
    Node* target = u.target;    // u may move if the vector grows during update()
    Settings::Group saveGroup;  // one commit per callback
    target->update(dt);
  }

  const std::size_t timerCount = impl_->timers.size();
  for (std::size_t i = 0; i < timerCount; ++i) {
    Timer* t = impl_->timers[i];
    if (t->dead || t->armedFrame >= frame || !t->target->isActive()) continue;
    t->elapsed += dt;
    if (t->elapsed + kTolerance < t->interval) continue;
    const float elapsed = static_cast<float>(t->elapsed);
    t->elapsed = 0.0;  // the surplus is dropped
    if (t->once) impl_->kill(t);
    Settings::Group saveGroup;
    t->callback(elapsed);  // t stays allocated until the sweep below
  }

  impl_->ticking = false;
  impl_->compact();
}

}  // namespace engine
