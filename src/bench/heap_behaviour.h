// How the C library under the GL hands freed memory back to the system. On
// Linux's C library a software GL that frees and takes back large blocks
// every frame runs several times faster when trimming is raised, so a score
// means little without it.
#ifndef QUARBLE_HEAP_BEHAVIOUR_H
#define QUARBLE_HEAP_BEHAVIOUR_H

// The heap settings a score is made with unless the user asks otherwise:
// trimming only above 1 GiB, and 64 MiB more taken at each growth.
const long kPinnedTrimThreshold = 1073741824L;
const long kPinnedTopPad = 67108864L;

// The environment variable that keeps the C library's defaults ("default").
const char kHeapChoiceVariable[] = "QUARBLE_HEAP";

const int kHeapTextLength = 160;

// Describes the heap settings the environment gives the C library: "pinned"
// (exactly the two settings above), "default" (none), or "custom: " and the
// variables as they stand.
void DescribeHeapEnvironment(char* text, int size);

// 1 when the environment already says how the heap behaves: one of the C
// library's heap variables is set, or kHeapChoiceVariable is "default".
int HeapChoiceMade();

#endif
