// What the portable code asks of the GL binding (WGL, GLX, EGL): the
// context, the drawable the frames go to, and how a frame ends. Each shell
// defines all of these once.
#ifndef QUARBLE_SHELL_GL_H
#define QUARBLE_SHELL_GL_H

// Entry points are looked up under a type that says nothing of their own.
typedef void (*ShellProc)();

// Makes the drawable and the context current for a frame.
void ShellBeginFrame();

// Ends the frame, swapping the buffers first when swap is non-zero.
void ShellEndFrame(int swap);

// The swap interval in force: 0 or more (0: a swap does not wait for the
// display's refresh; n: it waits for the n-th), or one of these.
const int kSwapNotSet = -1;      // the GL is not set up yet
const int kSwapNoSwap = -2;      // frames never swap: they go to a framebuffer object
const int kSwapNoControl = -3;   // the GL offers no swap control: the driver's own interval
const int kSwapUnreadable = -4;  // controlled, but the interval cannot be read back

// With the context current: asks for swap interval 0, so that the display's
// refresh does not hold the frames back, or with keepDriver leaves the
// driver's interval alone; returns the interval in force.
int ShellSetSwapInterval(int keepDriver);

// Makes 256 bitmap-font lists from firstList for characters 0-255 with the
// context current; returns the font's width of the space in pixels, or 0 when
// no font could be loaded (and then no lists are made).
int ShellMakeFontLists(unsigned int firstList);

// A GL or binding entry point, or null.
ShellProc ShellGetProcAddress(const char* name);

// Outside a frame: binds the context to the drawable; 0 when there is no
// drawable or context to bind. ShellUnbindContext leaves none current.
int ShellBindContext();
void ShellUnbindContext();

// 1 when the program's context is the current one.
int ShellContextIsCurrent();

// With the context bound outside a frame: whether the drawable's lower-left
// width x height pixels exist and hold what the GL draws there (on a real
// driver a covered part of a window may not: pixel ownership). Writes what
// was drawn into, and what is wrong with it, into text.
int ShellCheckSurface(int width, int height, char* text, int size);

// 1 when glReadPixels hands the drawable's rows top row first.
int ShellRowsTopFirst();

#endif
