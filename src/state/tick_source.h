// The one place time enters the program: the system's millisecond tick, the
// fine clock the frame record uses, and the process's CPU times.
#ifndef QUARBLE_TICK_SOURCE_H
#define QUARBLE_TICK_SOURCE_H

#include "state/shell.h"

typedef Tick (*TickSourceFn)();
typedef long long (*FineClockFn)();
typedef int (*CpuTimesFn)(long long* userUs, long long* systemUs);

// The current tick, from the system unless a test has put in its own clock.
Tick CurrentTick();

// Replaces the clock; null restores the system's.
void SetTickSource(TickSourceFn source);

// The fine clock in nanoseconds, from the system unless a test has put in its own.
long long CurrentFineNs();

// Replaces the fine clock; null restores the system's.
void SetFineClockSource(FineClockFn source);

// The process's CPU times in microseconds (0 when unknown), from the system
// unless a test has put in its own.
int CurrentCpuTimes(long long* userUs, long long* systemUs);

// Replaces the CPU times; null restores the system's.
void SetCpuTimesSource(CpuTimesFn source);

#endif
