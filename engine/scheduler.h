// Timers and per-frame updates. Used through Node::schedule / scheduleUpdate;
// the director ticks it in mainLoop.
//
// Timer rule: a timer armed in frame N first counts time from frame N + 1 (one
// armed between frames, from input or at launch, counts from the next frame). It
// fires on the first frame at which its counted time reaches its interval
// (within 1e-6 s, so six frames of 1/60 s make 0.1 s); the counter then
// restarts at zero (the surplus is not carried over); at most one firing per
// frame. Re-arming an armed key only changes the interval. Timers due in the
// same frame fire in the order they were first armed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Node;

class Scheduler {
 public:
  // Keys are told apart by target and hash first, so re-arming compares at
  // most the one matching key.
  void schedule(Node* target, const std::function<void(float)>& callback, float interval,
                std::string_view key, bool once = false);
  void unschedule(Node* target, std::string_view key);
  // Changes the interval of an armed key; false when the key is not armed.
  bool rearm(Node* target, float interval, std::string_view key);
  void unscheduleAllForTarget(Node* target);     // timers and update
  void unscheduleTimersForTarget(Node* target);  // timers only
  bool isScheduled(const Node* target, std::string_view key) const;
  void scheduleUpdate(Node* target);
  void unscheduleUpdate(Node* target);

  // One frame's updates then timers, for active targets only.
  void tick(float dt);
  // Seconds until a tick has something to run for an active target: 0 with
  // an update scheduled, else the nearest timer's time left; infinity for none.
  // Updates that can wait (Node::updateCanWait) are due after
  // kWaitingUpdateSeconds.
  double secondsUntilDue() const;
  static constexpr double kWaitingUpdateSeconds = 0.1;

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
