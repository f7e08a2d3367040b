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

Ref::~Ref() = default;

void Ref::retain() { ++refs_; }

void Ref::release() {
  assert(refs_ > 0);
  if (--refs_ == 0) delete this;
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
