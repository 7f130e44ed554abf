// The GL layer's two halves: the faults, shared by every platform, and the
// way each platform finds the real GL underneath.
#ifndef FAULT_GL_H
#define FAULT_GL_H

// Windows publishes its GL entry points with this calling convention; a
// 32-bit program calling any other would corrupt its stack.
#ifdef _WIN32
#define FAULT_GL_ENTRY __stdcall
#else
#define FAULT_GL_ENTRY
#endif

// The GL 1.1 types as the ABI has them, written here so that neither the
// platform's GL header nor its window-system header is needed: the
// Windows one would declare these very functions as imported.
typedef unsigned int GLenum;
typedef unsigned int GLbitfield;
typedef unsigned int GLuint;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLboolean;
typedef unsigned char GLubyte;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;

typedef void (*RealGlProc)(void);

// The real GL's entry point NAME; ends the process when it has none, since
// going on would call through a null pointer.
RealGlProc RealGlEntry(const char* name);

// Ends the process at once with status 2: a fault name nobody knows must
// not let a test run on as if nothing were wrong.
void EndProcessForBadSetting();

// The real entry point behind the one being defined, looked up the first
// time it runs and kept.
#define FAULT_GL_REAL(name) \
    static decltype(&name) const real = reinterpret_cast<decltype(&name)>(RealGlEntry(#name))

// An entry point that every fault leaves alone.
#define FAULT_GL_FORWARD(ret, name, params, args) \
    extern "C" ret FAULT_GL_ENTRY name params \
    { \
        FAULT_GL_REAL(name); \
        return real args; \
    }

#endif
