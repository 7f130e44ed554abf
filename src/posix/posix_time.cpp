// The shell's clocks on a POSIX system. No window system here, so that every
// POSIX shell links this same file.
#include <sys/resource.h>
#include <time.h>

#include "state/shell.h"

long long ShellFineClockNs()
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

int ShellProcessCpuTimes(long long* userUs, long long* systemUs)
{
    *userUs = 0;
    *systemUs = 0;
    rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    *userUs = (long long)usage.ru_utime.tv_sec * 1000000LL + usage.ru_utime.tv_usec;
    *systemUs = (long long)usage.ru_stime.tv_sec * 1000000LL + usage.ru_stime.tv_usec;
    return 1;
}
