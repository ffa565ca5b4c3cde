#include "util/allocator.hpp"

// Any C library header defines __GLIBC__ on glibc; the test below needs one
// included first, or the setting silently compiles to nothing.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kestrune {

void tune_allocator() {
#if defined(__GLIBC__)
  mallopt(M_MXFAST, 0);
#endif
}

}  // namespace kestrune
