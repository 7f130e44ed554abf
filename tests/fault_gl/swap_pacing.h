// A stand-in for a display that paces swaps (QUARBLE_GL_SWAP): Xvfb paces
// nothing and its GLX offers no swap control, while a driver on a real
// display usually does both, with vertical sync on by default. Settings:
//   paced             swap control is offered; each swap waits for the
//                     next 60 Hz boundary until the program sets interval 0
//                     (the driver's interval is 1)
//   ignores-interval  offered as above, but every swap waits and the
//                     interval reads back as 1 whatever the program set
// Unset or empty: the window system's own swap calls, untouched. The
// window-system halves (swap_glx.cpp, swap_wgl.cpp) call these around the
// real calls.
#ifndef FAULT_GL_SWAP_PACING_H
#define FAULT_GL_SWAP_PACING_H

// 1 when a setting is given: the layer offers swap control of its own.
int SwapPacingOn();

// The program sets the swap interval.
void SetSwapInterval(int interval);

// The interval the GL reports back.
int SwapIntervalInForce();

// After the real swap: waits for the next refresh when the interval says so.
void PaceSwap();

// The platform's monotonic clock in nanoseconds, and a wait until a time
// on it (real_gl_posix.cpp, real_gl_win32.cpp).
long long MonotonicNs();
void WaitUntilNs(long long when);

#endif
