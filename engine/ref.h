// Intrusive reference counting. Factories (`T::create`) return objects with a
// reference held by the autorelease pool, which the director drains at the end
// of every frame; anything that must outlive the frame is retained by a parent
// node or by a RefPtr.
#pragma once

#include <cstddef>
#include <utility>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  void retain();
  void release();  // deletes the object when the count reaches zero
  Ref* autorelease();
  unsigned getReferenceCount() const { return refs_; }

 protected:
  Ref() = default;
  virtual ~Ref();

 private:
  unsigned refs_ = 1;
};

// The pool of pending releases. `drain` releases every object added since the
// last drain (objects may be added more than once; each entry is one release).
class AutoreleasePool {
 public:
  static void add(Ref* object);
  static void drain();
  static std::size_t size();
};

// Owning smart pointer over an intrusive count. Holds one reference.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) {  // NOLINT(google-explicit-constructor)
    if (p_) p_->retain();
  }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  RefPtr& operator=(RefPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~RefPtr() {
    if (p_) p_->release();
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset(T* p = nullptr) { *this = RefPtr(p); }

 private:
  T* p_ = nullptr;
};

// new T, init(), autorelease; nullptr when init() fails. T::init() is the
// screen's build step.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  if (!object->init()) {
    object->release();
    return nullptr;
  }
  object->autorelease();
  return object;
}

}  // namespace engine
