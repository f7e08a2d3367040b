// Intrusive reference counting. Factories (`T::create`) return objects with a
// reference held by the autorelease pool, which the director drains at the end
// of every frame; anything that must outlive the frame is retained by a parent
// node or by a RefPtr. Whoever only needs to reach an object while it exists
// (a screen naming the nodes of its tree) holds a WeakRef.
#pragma once

#include <cstddef>
#include <utility>

namespace engine {

class WeakLink;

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
  void clearWeakRefs();

  unsigned refs_ = 1;
  WeakLink* weakRefs_ = nullptr;  // every WeakRef naming this object, linked through them
  friend class WeakLink;
};

// One entry of its target's list of weak references. An object about to be
// deleted walks its list and empties each entry, so a weak reference costs no
// allocation, and reading one is a plain load. Main thread only, like the
// objects it names.
class WeakLink {
 protected:
  WeakLink() = default;
  explicit WeakLink(Ref* target) { attach(target); }
  WeakLink(const WeakLink& other) { attach(other.target_); }
  WeakLink& operator=(const WeakLink& other) {
    if (this != &other) relink(other.target_);
    return *this;
  }
  ~WeakLink() { detach(); }

  void relink(Ref* target) {
    if (target == target_) return;
    detach();
    attach(target);
  }
  Ref* target_ = nullptr;

 private:
  void attach(Ref* target);
  void detach();

  WeakLink* prev_ = nullptr;
  WeakLink* next_ = nullptr;
  friend class Ref;
};

// A reference that does not keep its object alive and reads as none from the
// moment the object's last reference is released. `->` on an empty one is a
// null dereference, so code that may outlive the object tests it first.
template <class T>
class WeakRef : private WeakLink {
 public:
  WeakRef() = default;
  WeakRef(std::nullptr_t) {}                // NOLINT(google-explicit-constructor)
  WeakRef(T* object) : WeakLink(object) {}  // NOLINT(google-explicit-constructor)
  WeakRef(const WeakRef&) = default;
  WeakRef& operator=(const WeakRef&) = default;
  WeakRef& operator=(T* object) {
    reset(object);
    return *this;
  }
  WeakRef& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  T* get() const { return static_cast<T*>(target_); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return target_ != nullptr; }
  void reset() { relink(nullptr); }  // needs no complete T
  void reset(T* object) { relink(object); }

  friend bool operator==(const WeakRef& ref, std::nullptr_t) { return !ref; }
  friend bool operator==(const WeakRef& ref, const T* object) { return ref.get() == object; }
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
