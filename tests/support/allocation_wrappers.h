// The X11 test programs' view of the program's own heap use. Every test
// program is linked so that the calls its own objects (the product's library
// among them) make to the allocator pass wrappers; the shared libraries' own
// calls (the GL's, Xlib's, the C++ library's) go straight to the allocator.
#ifndef QUARBLE_TEST_ALLOCATION_WRAPPERS_H
#define QUARBLE_TEST_ALLOCATION_WRAPPERS_H

#include <cstddef>

// Calls of malloc, calloc, realloc, strdup and operator new so far.
long AllocatorCallsSoFar();

// Bytes in the blocks those calls handed out and that are not freed yet.
size_t ProgramBytesInUse();

#endif
