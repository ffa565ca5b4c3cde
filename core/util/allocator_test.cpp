#include "util/allocator.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kestrune {
namespace {

// Freed small blocks must not wait in the fast bins. (Under a sanitizer,
// which brings its own allocator, the C library reports nothing here.)
TEST(Allocator, FreedSmallBlocksStayOutOfTheFastBins) {
#if defined(__GLIBC__)
  tune_allocator();
  // Threads of earlier tests may have left blocks in their own arenas' fast
  // bins, from before the setting; only what this loop frees is measured.
  const size_t before = mallinfo2().fsmblks;
  std::vector<void*> blocks;
  for (int i = 0; i < 200; ++i) blocks.push_back(std::malloc(24));
  for (void* b : blocks) std::free(b);
  EXPECT_EQ(mallinfo2().fsmblks, before);
#else
  GTEST_SKIP() << "glibc only";
#endif
}

}  // namespace
}  // namespace kestrune
