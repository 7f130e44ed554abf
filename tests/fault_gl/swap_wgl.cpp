// WGL's side of the paced display: wglSwapIntervalEXT and
// wglGetSwapIntervalEXT handed out by wglGetProcAddress, and wglSwapBuffers
// (which gdi32's SwapBuffers calls) paced. Wine's WGL already lists
// WGL_EXT_swap_control among its extensions.
#include <string.h>

#include "fault_gl.h"
#include "swap_pacing.h"

typedef void* HandleDc;
typedef int WinBool;

namespace {

// WGL_EXT_swap_control's entry points, as the extension publishes them.
WinBool FAULT_GL_ENTRY LayerSwapIntervalExt(int value)
{
    SetSwapInterval(value);
    return 1;
}

int FAULT_GL_ENTRY LayerGetSwapIntervalExt(void)
{
    return SwapIntervalInForce();
}

}  // namespace

extern "C" {

WinBool FAULT_GL_ENTRY wglSwapBuffers(HandleDc dc)
{
    FAULT_GL_REAL(wglSwapBuffers);
    WinBool swapped = real(dc);
    if (SwapPacingOn())
        PaceSwap();
    return swapped;
}

RealGlProc FAULT_GL_ENTRY wglGetProcAddress(const char* name)
{
    FAULT_GL_REAL(wglGetProcAddress);
    if (SwapPacingOn() && strcmp(name, "wglSwapIntervalEXT") == 0)
        return reinterpret_cast<RealGlProc>(&LayerSwapIntervalExt);
    if (SwapPacingOn() && strcmp(name, "wglGetSwapIntervalEXT") == 0)
        return reinterpret_cast<RealGlProc>(&LayerGetSwapIntervalExt);
    return real(name);
}

}  // extern "C"
