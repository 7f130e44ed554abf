// The one place time enters the program: GetTickCount milliseconds.
#ifndef QUARBLE_TICK_SOURCE_H
#define QUARBLE_TICK_SOURCE_H

#include <windows.h>

typedef DWORD (*TickSourceFn)();

// The current tick, from GetTickCount unless a test has put in its own clock.
DWORD CurrentTick();

// Replaces the clock; null restores GetTickCount.
void SetTickSource(TickSourceFn source);

#endif
