// The main window procedure and what it answers.
#ifndef QUARBLE_WINDOW_PROC_H
#define QUARBLE_WINDOW_PROC_H

#include <windows.h>

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Chooses the pixel format, creates the context and sets the GL up (the
// extension, sphere lists and ring layout); returns -1 when no context
// could be made.
LRESULT OnCreate(HWND window);


#endif
