#include "memory_trim.h"

#include <QtConcurrent/QtConcurrentRun>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MemoryTrim {

bool releaseFreedMemory()
{
#if defined(__GLIBC__)
    // Every arena, not only the main one: the free pages inside them go back too.
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

void releaseFreedMemoryInBackground()
{
    QFuture<void> done = QtConcurrent::run([] { releaseFreedMemory(); });
    (void)done;
}

} // namespace MemoryTrim
