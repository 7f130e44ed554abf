// The off-screen program's GL binding: EGL with no window, loaded at run
// time so that a system without it gets a sentence rather than a loader error.
#ifndef QUARBLE_EGL_BINDING_H
#define QUARBLE_EGL_BINDING_H

const int kEglMessageLength = 256;

// Opens libEGL, the display (the surfaceless platform, or device
// demo.shell->device of EGL_EXT_platform_device), and a desktop-GL
// compatibility-profile context without a config or surface, and makes it
// current. Returns 1, or 0 with one line in message saying what is missing.
int OpenEglContext(char* message, int size);

// Makes the context current again (no surface); 0 when there is none.
int MakeEglContextCurrent();

// Leaves no context current.
void ReleaseEglContext();

// 1 when the program's context is the current one.
int EglContextIsCurrent();

// Releases and destroys the context, ends the display, closes the library.
void CloseEglContext();

// An EGL or GL entry point, or null.
void (*EglProcAddress(const char* name))();

#endif
