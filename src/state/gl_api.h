// The GL 1.1 and GLU declarations, without the window system's headers.
#ifndef QUARBLE_GL_API_H
#define QUARBLE_GL_API_H

// Windows' GL headers need only the calling convention and the import
// marker, which <windows.h> would otherwise bring; both are undone below so
// that a later <windows.h> defines them its own way.
#if defined(_WIN32) && !defined(APIENTRY)
#define APIENTRY __stdcall
#define QUARBLE_DEFINED_APIENTRY
#endif
#if defined(_WIN32) && !defined(WINGDIAPI)
#define WINGDIAPI __declspec(dllimport)
#define QUARBLE_DEFINED_WINGDIAPI
#endif
#if defined(_WIN32) && !defined(CALLBACK)
#define CALLBACK __stdcall
#define QUARBLE_DEFINED_CALLBACK
#endif

#include <stddef.h>
#include <GL/gl.h>
#include <GL/glu.h>

#ifdef QUARBLE_DEFINED_APIENTRY
#undef APIENTRY
#undef QUARBLE_DEFINED_APIENTRY
#endif
#ifdef QUARBLE_DEFINED_WINGDIAPI
#undef WINGDIAPI
#undef QUARBLE_DEFINED_WINGDIAPI
#endif
#ifdef QUARBLE_DEFINED_CALLBACK
#undef CALLBACK
#undef QUARBLE_DEFINED_CALLBACK
#endif

// The calling convention GL entry points are published with: fetched entry
// points must be called with it, or a 32-bit build corrupts its stack.
#ifdef _WIN32
#define QUARBLE_GL_ENTRY __stdcall
#else
#define QUARBLE_GL_ENTRY
#endif

#endif
