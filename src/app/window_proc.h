// The main window procedure and what it answers.
#ifndef QUARBLE_WINDOW_PROC_H
#define QUARBLE_WINDOW_PROC_H

#include <windows.h>

extern const char kInstructionsText[];

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Chooses the pixel format, creates the context and compiles the sphere
// lists; returns -1 when the GL could not be set up.
LRESULT OnCreate(HWND window);

// Makes and compiles the textured, plain and wire sphere lists; the plain one is current.
void CompileSphereLists();

// Formats the four GL strings into a new buffer sized to them; free() it.
char* FormatRendererInfo(const char* vendor, const char* renderer, const char* version,
                         const char* extensions);

#endif
