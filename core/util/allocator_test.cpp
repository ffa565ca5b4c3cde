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
  std::vector<void*> blocks;
  for (int i = 0; i < 200; ++i) blocks.push_back(std::malloc(24));
  for (void* b : blocks) std::free(b);
  EXPECT_EQ(mallinfo2().fsmblks, 0u);
#else
  GTEST_SKIP() << "glibc only";
#endif
}

}  // namespace
}  // namespace kestrune
