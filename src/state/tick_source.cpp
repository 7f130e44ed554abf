/*
 * Each read of time goes through its own replaceable function pointer: while that pointer is null
 * the shell's clock answers, otherwise the function put in does, so the three clocks can be
 * replaced independently.
 */
#include "state/tick_source.h"

static TickSourceFn tickSource = nullptr;
static FineClockFn fineClockSource = nullptr;
static CpuTimesFn cpuTimesSource = nullptr;

Tick CurrentTick()
{
    return tickSource ? tickSource() : ShellTick();
}

void SetTickSource(TickSourceFn source)
{
    tickSource = source;
}

long long CurrentFineNs()
{
    return fineClockSource ? fineClockSource() : ShellFineClockNs();
}

void SetFineClockSource(FineClockFn source)
{
    fineClockSource = source;
}

int CurrentCpuTimes(long long* userUs, long long* systemUs)
{
    return cpuTimesSource ? cpuTimesSource(userUs, systemUs) : ShellProcessCpuTimes(userUs, systemUs);
}

void SetCpuTimesSource(CpuTimesFn source)
{
    cpuTimesSource = source;
}
