#include "posix/heap_pin.h"

#include <malloc.h>

#include <cstdio>

#include "bench/heap_behaviour.h"
#include "state/shell.h"

static char heapBehaviour[kHeapTextLength] = "default";

void PinHeapUnlessChosen()
{
    if (!HeapChoiceMade()) {
        // The same two settings as MALLOC_TRIM_THRESHOLD_ and MALLOC_TOP_PAD_
        // make; like them, a set threshold also stops glibc from moving its
        // mmap threshold on its own.
        if (mallopt(M_TRIM_THRESHOLD, (int)kPinnedTrimThreshold) == 1 &&
            mallopt(M_TOP_PAD, (int)kPinnedTopPad) == 1) {
            snprintf(heapBehaviour, sizeof heapBehaviour, "pinned");
            return;
        }
    }
    DescribeHeapEnvironment(heapBehaviour, sizeof heapBehaviour);
}

const char* ShellHeapBehaviour()
{
    return heapBehaviour;
}
