#include "platform/posix/process_memory.h"

#include <sys/mman.h>

// Any C library header tells which C library this is; without one,
// __GLIBC__ is not yet defined here and the settings below would vanish.
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tessaline::platform::posix {

namespace {

#if defined(__GLIBC__)
// The largest block glibc will take from the heap rather than map alone.
constexpr std::size_t kLargestHeapBlock = std::size_t{32} << 20;
constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr int kAdvisedBlocks = 8;

// The heap is grown ahead by a few blocks, which are freed again at once,
// and the system is asked to back that stretch with large pages where it
// can: one fault then serves 2 MB instead of 4 KB. Nothing of it is touched
// here; it becomes memory only as the run fills it.
void AdviseLargePages() {
#ifdef MADV_HUGEPAGE
  constexpr std::size_t kBlock = kLargestHeapBlock - kLargePage;
  void* blocks[kAdvisedBlocks] = {};
  for (void*& block : blocks) {
    block = std::malloc(kBlock);
    if (!block) break;
    // Each block's own whole large pages: the advice never reaches beyond
    // memory this process holds.
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (at + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (at + kBlock) & ~(kLargePage - 1);
    if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
  for (void* block : blocks) std::free(block);
#endif
}
#endif

}  // namespace

void KeepFreedMemory() {
#if defined(__GLIBC__)
  // Blocks up to the largest size glibc allows here come from the heap and
  // go back to it; the heap keeps its freed top instead of trimming it.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock));
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  AdviseLargePages();
#endif
}

}  // namespace tessaline::platform::posix
