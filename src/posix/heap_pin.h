// The native programs' heap settings, chosen before anything allocates.
#ifndef QUARBLE_HEAP_PIN_H
#define QUARBLE_HEAP_PIN_H

// Raises the C library's heap trimming to the pinned settings unless the
// environment already chose (a heap variable set, or QUARBLE_HEAP=default),
// so that a score typed as "quarble -B" repeats; the run header says which.
void PinHeapUnlessChosen();

#endif
