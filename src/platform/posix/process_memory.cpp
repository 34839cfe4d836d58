#include "platform/posix/process_memory.h"

// Any C library header tells which C library this is; without one,
// __GLIBC__ is not yet defined here and the settings below would vanish.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tessaline::platform::posix {

namespace {

#if defined(__GLIBC__)
// The largest block glibc will take from the heap rather than map alone.
constexpr std::size_t kLargestHeapBlock = std::size_t{32} << 20;
#endif

}  // namespace

void KeepFreedMemory() {
#if defined(__GLIBC__)
  // Blocks up to the largest size glibc allows here come from the heap and
  // go back to it; the heap keeps its freed top instead of trimming it.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock));
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
}

}  // namespace tessaline::platform::posix
