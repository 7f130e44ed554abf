// The X11 program's window: display, visual, GLX context and the events.
#ifndef QUARBLE_X11_WINDOW_H
#define QUARBLE_X11_WINDOW_H

// The overlay's font, and the one every X server has.
extern const char kOverlayFontName[];
extern const char kFallbackFontName[];

// Opens the display (DISPLAY), chooses a double-buffered RGBA visual with a
// depth buffer, creates the window (the small size when demo.smallWindow is
// set) and its context, makes it current, sets the GL up (SetUpGl: extension,
// sphere lists, ring layout with the font lists), and maps the window when show is non-zero. Returns 1, or 0 after
// one line on standard error when there is no display, no GLX on it, no
// such visual or no context.
int CreateMainWindow(int show);

// Waits until the window server has mapped the window and reported its size.
void WaitUntilMapped();

// Handles every event that is waiting, without blocking.
void HandlePendingEvents();

// Resizes the window so that its client area is width x height and waits
// for the window server to report the size.
void SetClientSize(int width, int height);

// Unbinds and destroys the context, destroys the window and closes the display.
void DestroyMainWindow();

// The loop: handles events, and renders a frame whenever none waits and the
// scene animates; returns the exit code once the window has been closed.
int RunEventLoop();

#endif
