#include "engine/pool.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>

namespace {

struct Block : engine::Pooled {
  long payload[4] = {};
};

// A freed action must stay poisoned while new ones are made, or a stale
// pointer to it would read the next action without a report.
TEST(Pool, FreedBlocksStayPoisonedUnderAddressSanitizer) {
  auto* first = new Block();
  void* const stale = first;
  delete first;
  auto* second = new Block();
  EXPECT_NE(static_cast<void*>(second), stale);
  EXPECT_TRUE(__asan_address_is_poisoned(stale));
  delete second;
}

}  // namespace
#endif
