// GLX's side of the paced display: GLX_EXT_swap_control offered, set and
// read back, and glXSwapBuffers paced.
#include <string.h>

#include <string>

#include "fault_gl.h"
#include "swap_pacing.h"

struct _XDisplay;
typedef struct _XDisplay Display;
typedef unsigned long GLXDrawable;
typedef void (*GlxProc)(void);

// GLX_EXT_swap_control's readable attribute.
static const int kSwapIntervalAttribute = 0x20F1;

extern "C" {

// Display and drawable are ignored: one interval serves the whole process, and the real GL is
// never told of it.
void glXSwapIntervalEXT(Display*, GLXDrawable, int value)
{
    SetSwapInterval(value);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    FAULT_GL_REAL(glXSwapBuffers);
    real(display, drawable);
    // Paced only after the real swap, so the finished frame is handed over before the wait.
    if (SwapPacingOn())
        PaceSwap();
}

const char* glXQueryExtensionsString(Display* display, int screen)
{
    FAULT_GL_REAL(glXQueryExtensionsString);
    const char* offered = real(display, screen);
    if (!SwapPacingOn())
        return offered;
    // Static, because the caller gets a bare pointer into it that must outlive this call; the next
    // call rewrites it.
    static std::string withControl;
    withControl = std::string(offered ? offered : "") + " GLX_EXT_swap_control";
    return withControl.c_str();
}

void glXQueryDrawable(Display* display, GLXDrawable drawable, int attribute, unsigned int* value)
{
    FAULT_GL_REAL(glXQueryDrawable);
    // Under ignores-interval this reads 1 even after the program set 0.
    if (SwapPacingOn() && attribute == kSwapIntervalAttribute)
        *value = (unsigned int)SwapIntervalInForce();
    else
        real(display, drawable, attribute, value);
}

GlxProc glXGetProcAddressARB(const unsigned char* name)
{
    FAULT_GL_REAL(glXGetProcAddressARB);
    if (SwapPacingOn() && strcmp((const char*)name, "glXSwapIntervalEXT") == 0)
        return reinterpret_cast<GlxProc>(&glXSwapIntervalEXT);
    return real(name);
}

// Goes through the ARB name so that both lookups hand out the layer's glXSwapIntervalEXT.
GlxProc glXGetProcAddress(const unsigned char* name)
{
    return glXGetProcAddressARB(name);
}

}  // extern "C"
