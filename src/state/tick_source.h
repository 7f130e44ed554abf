// The one place time enters the program: the system's millisecond tick.
#ifndef QUARBLE_TICK_SOURCE_H
#define QUARBLE_TICK_SOURCE_H

#include "state/shell.h"

typedef Tick (*TickSourceFn)();

// The current tick, from the system unless a test has put in its own clock.
Tick CurrentTick();

// Replaces the clock; null restores the system's.
void SetTickSource(TickSourceFn source);

#endif
