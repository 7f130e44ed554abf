// The WM_CHAR key table.
#ifndef QUARBLE_KEYBOARD_H
#define QUARBLE_KEYBOARD_H

#include <windows.h>

const int kMinSpheres = 12;
const int kMaxSpheres = 32;

// Runs the command of the character in the low byte of wParam.
void RunKeyCommand(HWND window, WPARAM wParam);

// Changes sphereCount by delta, recompiles two lists and lays out the rings.
void ChangeSphereCount(int delta);

#endif
