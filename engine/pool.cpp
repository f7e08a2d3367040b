#include "engine/pool.h"

#include <mutex>

namespace engine {

// Under AddressSanitizer blocks come from the heap: a free list hands a block
// straight back out, so a stale pointer to a reused action would go unseen.
#if defined(__SANITIZE_ADDRESS__)

void* poolAllocate(std::size_t bytes) { return ::operator new(bytes); }
void poolFree(void* block, std::size_t) noexcept { ::operator delete(block); }

#else

namespace {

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
}

#endif

}  // namespace engine
