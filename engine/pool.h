// Recycled blocks for small objects that screens make and drop all the time
// (actions and their step lists): once warm, making one costs no heap
// allocation. Blocks go back to a free list per size, never to the system.
// Sanitizer builds use the heap directly, so use-after-free is still caught.
#pragma once

#include <cstddef>
#include <new>

namespace engine {

void* poolAllocate(std::size_t bytes);
void poolFree(void* block, std::size_t bytes) noexcept;

template <typename T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() noexcept = default;
  template <typename U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(poolAllocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { poolFree(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

// Base for pooled classes: their instances come from the pool.
struct Pooled {
  static void* operator new(std::size_t bytes) { return poolAllocate(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { poolFree(block, bytes); }
};

}  // namespace engine
