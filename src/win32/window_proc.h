// The main window procedure and what it answers.
#ifndef QUARBLE_WINDOW_PROC_H
#define QUARBLE_WINDOW_PROC_H

#include <windows.h>

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Chooses the pixel format, creates the context and compiles the sphere
// lists; returns -1 when the GL could not be set up.
LRESULT OnCreate(HWND window);


#endif
