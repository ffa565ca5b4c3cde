#include "util/allocator.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "test_support.hpp"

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

// A large answer's block must go back to the system when freed, even after
// earlier large blocks were freed (glibc would raise its mapping bound past
// them and keep the next ones in the heap).
TEST(Allocator, LargeBlocksAreMappedAfterLargerOnesWereFreed) {
#if defined(KESTRUNE_TEST_ASAN)
  GTEST_SKIP() << "the sanitizer's allocator maps blocks its own way";
#elif defined(__GLIBC__)
  tune_allocator();
  std::free(std::malloc(30u << 20));
  // A request larger than all the free space earlier tests left in the
  // heap, which it would otherwise be served from without mapping anything;
  // below glibc's own upper bound of 32 MiB, which is mapped untuned too.
  release_free_memory();
  const size_t size = mallinfo2().fordblks + (2u << 20);
  if (size >= (30u << 20)) GTEST_SKIP() << "the heap holds too much free space to tell";
  const size_t before = mallinfo2().hblkhd;
  void* block = std::malloc(size);
  ASSERT_NE(block, nullptr);
  EXPECT_GE(mallinfo2().hblkhd, before + size);
  std::free(block);
  EXPECT_EQ(mallinfo2().hblkhd, before);
#else
  GTEST_SKIP() << "glibc only";
#endif
}

}  // namespace
}  // namespace kestrune
