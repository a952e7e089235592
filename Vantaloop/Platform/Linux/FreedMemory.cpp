#include "Platform/Linux/FreedMemory.h"

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <malloc.h>
#define VL_GLIBC_MALLOC 1
#endif

namespace vl {

void returnLargeBlocksAtOnce() {
#if defined(VL_GLIBC_MALLOC)
    // A fixed threshold also keeps the library from raising it (and its trim threshold) later.
    ::mallopt(M_MMAP_THRESHOLD, kOwnPagesFromBytes);
#endif
}

void returnFreedMemory() {
#if defined(VL_GLIBC_MALLOC)
    ::malloc_trim(0);
#endif
}

} // namespace vl
