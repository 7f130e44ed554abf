// The swap interval through WGL_EXT_swap_control, which WGL lists among its
// own extensions (wglGetExtensionsStringARB or EXT) and most drivers also
// among the GL's.
#include <windows.h>

#include "state/demo_state.h"
#include "state/extension_list.h"
#include "state/shell.h"
#include "state/shell_gl.h"

namespace {

// WINAPI has to stay in these types: in a 32-bit build a wrong calling convention would upset the
// stack.
typedef const char*(WINAPI* ExtensionsStringArbProc)(HDC dc);
typedef const char*(WINAPI* ExtensionsStringExtProc)();
typedef BOOL(WINAPI* SwapIntervalProc)(int interval);
typedef int(WINAPI* GetSwapIntervalProc)();

// Tries the ARB list, the EXT list and then the GL's own, stopping at the first that names the
// extension. A context must be current, since both wglGetProcAddress and glGetString depend on
// one.
int WglOffers(HDC dc, const char* name)
{
    ExtensionsStringArbProc arb =
        reinterpret_cast<ExtensionsStringArbProc>(ShellGetProcAddress("wglGetExtensionsStringARB"));
    if (arb && ExtensionListHas(arb(dc), name))
        return 1;
    ExtensionsStringExtProc ext =
        reinterpret_cast<ExtensionsStringExtProc>(ShellGetProcAddress("wglGetExtensionsStringEXT"));
    if (ext && ExtensionListHas(ext(), name))
        return 1;
    return ExtensionListHas((const char*)glGetString(GL_EXTENSIONS), name);
}

}  // namespace

int ShellSetSwapInterval(int keepDriver)
{
    HDC dc = wglGetCurrentDC();
    if (!dc || !WglOffers(dc, "WGL_EXT_swap_control"))
        return kSwapNoControl;
    SwapIntervalProc setInterval =
        reinterpret_cast<SwapIntervalProc>(ShellGetProcAddress("wglSwapIntervalEXT"));
    GetSwapIntervalProc getInterval =
        reinterpret_cast<GetSwapIntervalProc>(ShellGetProcAddress("wglGetSwapIntervalEXT"));
    if (!setInterval)
        return kSwapNoControl;
    // Interval 0 asks for swaps that do not wait for the vertical retrace; a non-zero keepDriver
    // leaves the interval as it was.
    if (!keepDriver)
        setInterval(0);
    // Read back rather than assumed, so a driver that keeps its own interval shows up in the
    // result.
    return getInterval ? getInterval() : kSwapUnreadable;
}
