// The X11 shell's part of the state, which demo.shell points to: the
// display, window and GLX context. The portable code never sees inside it;
// they are declared as Xlib and GLX declare them, so that the tests that
// read them need not include their headers.
#ifndef QUARBLE_X11_STATE_H
#define QUARBLE_X11_STATE_H

struct _XDisplay;
struct __GLXcontextRec;

struct ShellState {
    _XDisplay* display = nullptr;           // the X connection
    unsigned long mainWindow = 0;           // the main window (an XID), 0 for none
    __GLXcontextRec* glContext = nullptr;   // the one rendering context
    unsigned long deleteAtom = 0;           // WM_DELETE_WINDOW, asked of the window manager
    int savedX = 0;                         // rectangle to restore from the small size,
    int savedY = 0;                         //   root coordinates and client size, pixels
    int savedWidth = 0;
    int savedHeight = 0;
    int fontLoaded = 0;                     // 1: the overlay's font lists exist
    int closing = 0;                        // 1: the window was asked to close
};

#endif
