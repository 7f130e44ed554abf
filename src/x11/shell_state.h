// The X11 shell's part of DemoState: the display, window and GLX context.
// They are declared as Xlib and GLX declare them, so that the portable code,
// which holds DemoState, need not include their headers.
#ifndef QUARBLE_SHELL_STATE_H
#define QUARBLE_SHELL_STATE_H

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
