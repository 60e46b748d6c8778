#include "platform/os/LargeBlocks.h"

#include <cstdlib> // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
    // Setting the sizes fixes them: glibc no longer raises them. The free
    // space at the top of a heap is given back above the second one, which
    // may have been raised with the first before this call.
    constexpr int LargeBlockBytes = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, LargeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, 2 * LargeBlockBytes);
#endif
}
