#include "engine/ref.h"

#include <cassert>
#include <vector>

namespace engine {

namespace {

// Two buffers swapped on every drain, so a steady frame allocates nothing.
struct Pool {
  std::vector<Ref*> pending;
  std::vector<Ref*> draining;
};

Pool& pool() {
  static Pool p;
  return p;
}

}  // namespace

Ref::~Ref() { clearWeakRefs(); }

void Ref::retain() { ++refs_; }

void Ref::release() {
  assert(refs_ > 0);
  if (--refs_ != 0) return;
  // Emptied before the destructors run, so nothing they reach (a child, a
  // callback) can find this object half destroyed through a weak reference.
  clearWeakRefs();
  delete this;
}

void Ref::clearWeakRefs() {
  while (WeakLink* link = weakRefs_) {
    weakRefs_ = link->next_;
    link->target_ = nullptr;
    link->prev_ = link->next_ = nullptr;
  }
}

void WeakLink::attach(Ref* target) {
  // An object being destroyed takes no new weak references: they would dangle.
  if (!target || target->refs_ == 0) return;
  target_ = target;
  next_ = target->weakRefs_;
  if (next_) next_->prev_ = this;
  target->weakRefs_ = this;
}

void WeakLink::detach() {
  if (!target_) return;
  if (prev_) {
    prev_->next_ = next_;
  } else {
    target_->weakRefs_ = next_;
  }
  if (next_) next_->prev_ = prev_;
  target_ = nullptr;
  prev_ = next_ = nullptr;
}

Ref* Ref::autorelease() {
  AutoreleasePool::add(this);
  return this;
}

void AutoreleasePool::add(Ref* object) {
  if (object) pool().pending.push_back(object);
}

void AutoreleasePool::drain() {
  Pool& p = pool();
  // Releases can autorelease more objects; keep going until nothing is left.
  while (!p.pending.empty()) {
    std::swap(p.pending, p.draining);
    for (Ref* object : p.draining) object->release();
    p.draining.clear();
  }
}

std::size_t AutoreleasePool::size() { return pool().pending.size(); }

}  // namespace engine
