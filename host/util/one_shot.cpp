#include "host/util/one_shot.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fhost {

void keepFreedMemory()
{
#if defined(__GLIBC__)
    // 32 MB is the most glibc takes from the heap rather than mapping on its own.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

}  // namespace fhost
