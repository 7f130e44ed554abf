// What the bare drawing loop asks of the window system it runs on: each
// system's part (bare_win32.cpp, bare_x11.cpp) defines all of it.
#ifndef QUARBLE_BARE_WINDOW_H
#define QUARBLE_BARE_WINDOW_H

// Wall-clock seconds from a fixed start, at the finest resolution there is.
double BareSeconds();

// CPU time of the drawing thread so far, milliseconds.
double BareThreadCpuMs();

// Handles every waiting message or event; 0 once the window is closing.
int BarePumpMessages();

// The program's own loop looks once per frame whether a message waits.
void BareMessageCheck();

// Shows the back buffer of the bare loop's window.
void BareSwapBuffers();

// Makes the bare loop's drawable and context current again if the program's
// frame code (or a call between frames) left another one current.
void BareRestoreContext();

// Hands the window and context to the program's state record, so that the
// program's own frame code draws into the same window.
void BareAttachProgram();

#endif
