#include "KTHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace KTHeap {

void limitArenas()
{
#if defined(M_ARENA_MAX)
    mallopt(M_ARENA_MAX, kMaxArenas);
#endif
}

void giveBackFreed()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace KTHeap
