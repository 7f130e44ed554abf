// The shell's clocks on Windows: the performance counter and the process's
// own times.
#include <windows.h>

#include "state/shell.h"

long long ShellFineClockNs()
{
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0 && !QueryPerformanceFrequency(&frequency))
        return 0;
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    // Whole seconds and the rest apart: count * 1e9 alone overflows after
    // some hours of a 10 MHz counter.
    long long seconds = count.QuadPart / frequency.QuadPart;
    long long rest = count.QuadPart % frequency.QuadPart;
    return seconds * 1000000000LL + rest * 1000000000LL / frequency.QuadPart;
}

static long long FileTimeUs(const FILETIME& time)
{
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    const unsigned long long kFileTimeUnitsPerUs = 10;  // FILETIME counts 100 ns units
    return (long long)(value.QuadPart / kFileTimeUnitsPerUs);
}

int ShellProcessCpuTimes(long long* userUs, long long* systemUs)
{
    *userUs = 0;
    *systemUs = 0;
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    *userUs = FileTimeUs(user);
    *systemUs = FileTimeUs(kernel);
    return 1;
}
