// What every program does once, as soon as its context is current.
#ifndef QUARBLE_GL_SETUP_H
#define QUARBLE_GL_SETUP_H

// Detects the vertex-array-range extension, compiles the three sphere lists
// (the plain one current) and lays out the rings, whose first layout also
// makes the overlay's font lists and starts the frame counting. Needs the
// context current; the window system's part is the shell's.
void SetUpGl();

#endif
