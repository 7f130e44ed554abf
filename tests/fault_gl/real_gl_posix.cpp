// Where the real GL is found natively: the layer is preloaded ahead of the
// GL library the program links, so the next definition of each name is the
// real one.
#include "fault_gl.h"
#include "swap_pacing.h"

#include <dlfcn.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

// dlsym's object pointer becomes a function pointer, as POSIX allows.
RealGlProc RealGlEntry(const char* name)
{
    void* entry = dlsym(RTLD_NEXT, name);
    if (!entry) {
        fprintf(stderr, "fault_gl: no %.64s below the layer (is the program linked to a GL?)\n", name);
        fflush(stderr);
        _exit(3);
    }
    return reinterpret_cast<RealGlProc>(entry);
}

// _exit, not exit: the program's own exit handlers must not run for a
// setting it never saw.
void EndProcessForBadSetting()
{
    _exit(2);
}

long long MonotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

void WaitUntilNs(long long when)
{
    timespec until;
    until.tv_sec = (time_t)(when / 1000000000LL);
    until.tv_nsec = (long)(when % 1000000000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}
