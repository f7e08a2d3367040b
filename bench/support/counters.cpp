/*
 * Counts C++ allocations, C allocations and file calls by defining the allocation and file
 * functions under their own names, so calls bound to these definitions pass through here before
 * going on to the C library. Each wrapper adds to a process-wide atomic total and then forwards
 * its arguments. The totals are never reset: a caller takes one snapshot before the work and one
 * after, and subtracts them. A switch also makes many of the allocation wrappers print their call
 * stack to standard error.
 */
#include "bench/support/counters.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// An operator new raises this and gMalloc too, since it gets its memory from the malloc below: new
// char[0] adds one to each. The two totals therefore overlap and must not be summed.
std::atomic<std::uint64_t> gCxx{0};
std::atomic<std::uint64_t> gMalloc{0};
std::atomic<std::uint64_t> gFiles{0};

// Runs before the real call, so a lookup of a file that does not exist counts as well. Relaxed
// order is enough because the totals guard no other data.
void countFile() { gFiles.fetch_add(1, std::memory_order_relaxed); }

std::atomic<bool> gTrace{false};
// Set while this thread prints a stack. backtrace can itself allocate, which would come back into
// traceHere and recurse without end. Being per thread, it leaves tracing in other threads alone.
thread_local bool tInTrace = false;

void traceHere(bool cxx = true) {
  if (!gTrace.load(std::memory_order_relaxed) || tInTrace) return;
  tInTrace = true;
  void* frames[14];
  const int n = backtrace(frames, 14);
  // Written with plain write, as stdio could allocate a buffer in the middle of a trace. The sizes
  // passed are one less than the arrays, to leave out the closing null byte.
  static const char kNew[] = "-- operator new\n";
  static const char kMalloc[] = "-- malloc\n";
  if (cxx) {
    (void)!write(2, kNew, sizeof kNew - 1);
  } else {
    (void)!write(2, kMalloc, sizeof kMalloc - 1);
  }
  // This variant writes straight to the descriptor, where backtrace_symbols would allocate its
  // result. The innermost frame is skipped, so at most 13 of the 14 are printed.
  backtrace_symbols_fd(frames + 1, n - 1, 2);
  tInTrace = false;
}

// Finds the next definition of name after this one in the library search order. A plain call by
// name would land in the wrapper again and never end.
template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The mode argument is there only when the call may create the file.
mode_t createMode(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {
// glibc's own entry points, linked directly: looking up malloc through dlsym could allocate and so
// re-enter malloc before the lookup had finished.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size) {
  gMalloc.fetch_add(1, std::memory_order_relaxed);
  traceHere(false);
  return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
  gMalloc.fetch_add(1, std::memory_order_relaxed);
  traceHere(false);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
  // Counts one per call, whether the block grows in place or moves.
  gMalloc.fetch_add(1, std::memory_order_relaxed);
  traceHere(false);
  return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
  // Counted here once for aligned_alloc and posix_memalign as well, which both come through this
  // function. No stack is printed for them.
  gMalloc.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* p = memalign(alignment, size);
  // The error is the return value, and *out keeps its old value on failure.
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* p) { __libc_free(p); }

int stat(const char* path, struct stat* out) {
  countFile();
  // Looked up on the first call only; later calls reuse the pointer. The other file wrappers do
  // the same.
  static auto real = next<int (*)(const char*, struct stat*)>("stat");
  return real(path, out);
}
int lstat(const char* path, struct stat* out) {
  countFile();
  static auto real = next<int (*)(const char*, struct stat*)>("lstat");
  return real(path, out);
}
int fstatat(int dir, const char* path, struct stat* out, int flags) {
  countFile();
  static auto real = next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  return real(dir, path, out, flags);
}
int access(const char* path, int mode) {
  countFile();
  static auto real = next<int (*)(const char*, int)>("access");
  return real(path, mode);
}
int open(const char* path, int flags, ...) {
  countFile();
  va_list args;
  va_start(args, flags);
  const mode_t mode = createMode(flags, args);
  va_end(args);
  static auto real = next<int (*)(const char*, int, ...)>("open");
  return real(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  countFile();
  va_list args;
  va_start(args, flags);
  const mode_t mode = createMode(flags, args);
  va_end(args);
  static auto real = next<int (*)(const char*, int, ...)>("open64");
  return real(path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...) {
  countFile();
  va_list args;
  va_start(args, flags);
  const mode_t mode = createMode(flags, args);
  va_end(args);
  static auto real = next<int (*)(int, const char*, int, ...)>("openat");
  return real(dir, path, flags, mode);
}
FILE* fopen(const char* path, const char* mode) {
  countFile();
  static auto real = next<FILE* (*)(const char*, const char*)>("fopen");
  return real(path, mode);
}
FILE* fopen64(const char* path, const char* mode) {
  countFile();
  static auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
  return real(path, mode);
}
}  // extern "C"

// Counting replacements of the global allocation functions (malloc-backed, so
// GCC's new/free pairing warning does not apply).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  gCxx.fetch_add(1, std::memory_order_relaxed);
  traceHere();
  // malloc(0) may return null, which would be mistaken for exhausted memory here, so an empty
  // request asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  gCxx.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace bench {

// Three separate loads, so the totals may be from slightly different moments while other threads
// allocate.
Counts counts() {
  return Counts{gCxx.load(std::memory_order_relaxed), gMalloc.load(std::memory_order_relaxed),
                gFiles.load(std::memory_order_relaxed)};
}

void traceAllocations(bool on) { gTrace.store(on); }

// The later snapshot goes on the left: 120 mallocs after and 100 before give 20.
Counts operator-(const Counts& a, const Counts& b) {
  return Counts{a.cxxAllocations - b.cxxAllocations, a.mallocs - b.mallocs,
                a.fileCalls - b.fileCalls};
}

}  // namespace bench
