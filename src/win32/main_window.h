// Window class, the main window, its small size, and the message loop.
#ifndef QUARBLE_MAIN_WINDOW_H
#define QUARBLE_MAIN_WINDOW_H

#include <windows.h>

#include "state/window_facts.h"

// Registers class "Quarble"; returns the atom, 0 on failure.
WORD RegisterMainClass(HINSTANCE instance);

// Creates, shows and updates the main window; 1 on success, 0 on failure.
int CreateMainWindow(HINSTANCE instance, int showCommand);

// Shrinks the window about its centre (makeSmall non-zero) or restores savedRect.
void ToggleSmallWindow(HWND window, int makeSmall);

// Renders whenever the queue is empty while animating; returns WM_QUIT's code.
int RunMessageLoop();

#endif
