// The swap interval through GLX. GLX_EXT_swap_control sets it per drawable
// and reads it back; GLX_MESA_swap_control sets it for the current
// drawable. GLX_SGI_swap_control takes only intervals above 0, so it cannot
// unthrottle and is left alone.
#include <X11/Xlib.h>
#include <GL/glx.h>

#include "state/demo_state.h"
#include "state/extension_list.h"
#include "state/shell.h"
#include "state/shell_gl.h"
#include "x11/x11_state.h"

namespace {

// GLX_EXT_swap_control's attribute, for glXQueryDrawable.
const int kGlxSwapIntervalExt = 0x20F1;

typedef void (*SwapIntervalExtProc)(Display* display, GLXDrawable drawable, int interval);
typedef int (*SwapIntervalMesaProc)(unsigned int interval);
typedef int (*GetSwapIntervalMesaProc)();

int SetThroughExt(Display* display, GLXDrawable drawable, int keepDriver)
{
    SwapIntervalExtProc setInterval =
        reinterpret_cast<SwapIntervalExtProc>(ShellGetProcAddress("glXSwapIntervalEXT"));
    if (!setInterval)
        return kSwapNoControl;
    if (!keepDriver)
        setInterval(display, drawable, 0);
    unsigned int interval = 0;
    glXQueryDrawable(display, drawable, kGlxSwapIntervalExt, &interval);
    return (int)interval;
}

int SetThroughMesa(int keepDriver)
{
    SwapIntervalMesaProc setInterval =
        reinterpret_cast<SwapIntervalMesaProc>(ShellGetProcAddress("glXSwapIntervalMESA"));
    GetSwapIntervalMesaProc getInterval =
        reinterpret_cast<GetSwapIntervalMesaProc>(ShellGetProcAddress("glXGetSwapIntervalMESA"));
    if (!setInterval)
        return kSwapNoControl;
    if (!keepDriver)
        setInterval(0);
    return getInterval ? getInterval() : kSwapUnreadable;
}

}  // namespace

int ShellSetSwapInterval(int keepDriver)
{
    Display* display = demo.shell->display;
    if (!display || !demo.shell->mainWindow)
        return kSwapNoControl;
    // The display's list: what both this client and the server offer.
    const char* offered = glXQueryExtensionsString(display, DefaultScreen(display));
    if (ExtensionListHas(offered, "GLX_EXT_swap_control"))
        return SetThroughExt(display, demo.shell->mainWindow, keepDriver);
    if (ExtensionListHas(offered, "GLX_MESA_swap_control"))
        return SetThroughMesa(keepDriver);
    return kSwapNoControl;
}
