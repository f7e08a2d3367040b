#include "engine/pool.h"

#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace engine {

namespace {

// Under AddressSanitizer a block in a free list is poisoned, so touching a
// freed action is still reported.
#if defined(__SANITIZE_ADDRESS__)
void poison(void* block, std::size_t bytes) { __asan_poison_memory_region(block, bytes); }
void unpoison(void* block, std::size_t bytes) { __asan_unpoison_memory_region(block, bytes); }
#else
void poison(void*, std::size_t) {}
void unpoison(void*, std::size_t) {}
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 16;  // blocks up to 256 bytes

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex mutex;
  FreeBlock* free[kClasses] = {};
};

Pool& pool() {
  static Pool* instance = new Pool();  // never destroyed: blocks may be freed at exit
  return *instance;
}

std::size_t sizeClass(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }

}  // namespace

void* poolAllocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  const std::size_t c = sizeClass(bytes);
  if (c >= kClasses) return ::operator new(bytes);
  Pool& p = pool();
  {
    std::lock_guard lock(p.mutex);
    if (FreeBlock* block = p.free[c]) {
      unpoison(block, (c + 1) * kGrain);
      p.free[c] = block->next;
      return block;
    }
  }
  return ::operator new((c + 1) * kGrain);
}

void poolFree(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes == 0) bytes = 1;
  const std::size_t c = sizeClass(bytes);
  if (c >= kClasses) {
    ::operator delete(block);
    return;
  }
  Pool& p = pool();
  std::lock_guard lock(p.mutex);
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = p.free[c];
  p.free[c] = freed;
  // The link stays readable for the pool; the rest of the block is poisoned.
  if ((c + 1) * kGrain > sizeof(FreeBlock)) {
    poison(reinterpret_cast<char*>(block) + sizeof(FreeBlock),
           (c + 1) * kGrain - sizeof(FreeBlock));
  }
}

}  // namespace engine
