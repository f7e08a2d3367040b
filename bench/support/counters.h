// Process-wide counts of heap allocations and file-system calls, made by
// replacing the allocation functions and wrapping the path-based calls of the
// C library in the benchmark executable. Counts include the system libraries.
#pragma once

#include <cstdint>

namespace bench {

struct Counts {
  std::uint64_t cxxAllocations = 0;  // operator new
  std::uint64_t mallocs = 0;         // malloc, calloc, realloc, aligned forms (new included)
  std::uint64_t fileCalls = 0;       // stat family, open family, fopen, access
};

Counts counts();
// While on, every operator new prints its call stack to stderr (finding the
// allocations of steady frames).
void traceAllocations(bool on);
Counts operator-(const Counts& a, const Counts& b);

}  // namespace bench
