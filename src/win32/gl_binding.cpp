/*
 * Both functions ask WGL what this thread has current and call wglMakeCurrent only when the device
 * context or the rendering context differs.
 */
#include "win32/gl_binding.h"

#include "state/demo_state.h"
#include "win32/win32_state.h"

void BindContext(HDC dc)
{
    if (wglGetCurrentDC() != dc || wglGetCurrentContext() != demo.shell->glContext)
        wglMakeCurrent(dc, demo.shell->glContext);
}

void UnbindContext(HDC dc)
{
    if (wglGetCurrentDC() != dc || wglGetCurrentContext() != nullptr)
        wglMakeCurrent(dc, nullptr);
}
