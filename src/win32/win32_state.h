// The Win32 shell's part of the state, which demo.shell points to: the
// window system's handles. The portable code never sees inside it; they are
// declared as <windows.h> declares them, so that the tests that read them
// need not include it.
#ifndef QUARBLE_WIN32_STATE_H
#define QUARBLE_WIN32_STATE_H

struct HINSTANCE__;
struct HWND__;
struct HGLRC__;
struct HDC__;

// RECT's fields.
struct ShellRect {
    long left, top, right, bottom;
};

struct ShellState {
    HINSTANCE__* appInstance = nullptr;  // the program's instance
    HWND__* mainWindow = nullptr;        // the main window
    ShellRect savedRect = {0, 0, 0, 0};  // rectangle to restore from the small size
    HGLRC__* glContext = nullptr;        // the one rendering context
    HDC__* paintDc = nullptr;            // the frame's DC, from BeginPaint to EndPaint
    HDC__* boundDc = nullptr;            // DC the context is bound to outside a frame
};

#endif
