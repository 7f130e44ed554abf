// What the portable code asks of the window system, done with Xlib and GLX.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstring>

#include "state/demo_state.h"
#include "state/shell.h"
#include "state/shell_gl.h"
#include "state/shell_window.h"
#include "state/window_facts.h"
#include "validate/bmp_file.h"
#include "x11/x11_state.h"
#include "x11/x11_window.h"

ShellState shellState;

void ShellResetState()
{
    shellState = ShellState();
}

const char kShellBuildName[] = "linux";
const char kShellVarAllocatorName[] = "glXAllocateMemoryNV";

const char kOverlayFontName[] = "-misc-fixed-bold-r-normal--13-*-*-*-*-*-iso8859-1";
const char kFallbackFontName[] = "fixed";

void ShellSetCaption(const char* text)
{
    Display* display = demo.shell->display;
    if (!display || !demo.shell->mainWindow)
        return;
    XStoreName(display, demo.shell->mainWindow, text);
    // Window managers and tools read the UTF-8 name first.
    XChangeProperty(display, demo.shell->mainWindow, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    (const unsigned char*)text, (int)strlen(text));
    XFlush(display);
}

void ShellBeginFrame()
{
    ShellBindContext();
}

void ShellEndFrame(int swap)
{
    if (swap)
        glXSwapBuffers(demo.shell->display, demo.shell->mainWindow);
    else
        glFlush();  // what is drawn into the front buffer must reach the screen now
}

int ShellMakeFontLists(unsigned int firstList)
{
    Display* display = demo.shell->display;
    XFontStruct* font = XLoadQueryFont(display, kOverlayFontName);
    if (!font)
        font = XLoadQueryFont(display, kFallbackFontName);
    if (!font)
        return 0;
    glXUseXFont(font->fid, 0, 256, (int)firstList);
    int spaceWidth = XTextWidth(font, " ", 1);
    XFreeFont(display, font);
    demo.shell->fontLoaded = 1;
    return spaceWidth;
}

ShellProc ShellGetProcAddress(const char* name)
{
    return glXGetProcAddressARB((const GLubyte*)name);
}

int ShellBindContext()
{
    if (!demo.shell->display || !demo.shell->mainWindow || !demo.shell->glContext)
        return 0;
    if (glXGetCurrentContext() != demo.shell->glContext ||
        glXGetCurrentDrawable() != demo.shell->mainWindow)
        glXMakeCurrent(demo.shell->display, demo.shell->mainWindow, demo.shell->glContext);
    return 1;
}

void ShellUnbindContext()
{
    if (demo.shell->display && glXGetCurrentContext() != nullptr)
        glXMakeCurrent(demo.shell->display, None, nullptr);
}

int ShellContextIsCurrent()
{
    return demo.shell->glContext && glXGetCurrentContext() == demo.shell->glContext;
}

void ShellQuit()
{
    demo.shell->closing = 1;
}

// Where the window's client area is on the screen, and its size.
static void ClientRectangle(int* x, int* y, int* width, int* height)
{
    Display* display = demo.shell->display;
    Window root = 0, child = 0;
    int localX = 0, localY = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(display, demo.shell->mainWindow, &root, &localX, &localY, &w, &h, &border, &depth);
    XTranslateCoordinates(display, demo.shell->mainWindow, root, 0, 0, x, y, &child);
    *width = (int)w;
    *height = (int)h;
}

void ShellSetSmallWindow(int makeSmall)
{
    ShellState& shell = *demo.shell;
    if (!shell.display || !shell.mainWindow)
        return;
    if (makeSmall) {
        ClientRectangle(&shell.savedX, &shell.savedY, &shell.savedWidth, &shell.savedHeight);
        int centerX = shell.savedX + shell.savedWidth / 2;
        int centerY = shell.savedY + shell.savedHeight / 2;
        XMoveResizeWindow(shell.display, shell.mainWindow, centerX - kSmallClientEdge / 2,
                          centerY - kSmallClientEdge / 2, kSmallClientEdge, kSmallClientEdge);
    } else if (shell.savedWidth > 0 && shell.savedHeight > 0) {
        XMoveResizeWindow(shell.display, shell.mainWindow, shell.savedX, shell.savedY,
                          (unsigned)shell.savedWidth, (unsigned)shell.savedHeight);
    }
    XFlush(shell.display);
}

// X keeps no picture of a covered window's pixels: a GL that draws on the
// graphics card may leave them undefined. Only a mapped window large enough
// is taken as holding what was drawn; what covers it cannot be asked for
// without a compositor, so that is left to the user.
int ShellCheckSurface(int width, int height, char* text, int size)
{
    int x = 0, y = 0, clientWidth = 0, clientHeight = 0;
    ClientRectangle(&x, &y, &clientWidth, &clientHeight);
    XWindowAttributes attributes;
    int viewable = XGetWindowAttributes(demo.shell->display, demo.shell->mainWindow, &attributes) &&
                   attributes.map_state == IsViewable;
    int fits = clientWidth >= width && clientHeight >= height;
    snprintf(text, (size_t)size, "window %dx%d%s", clientWidth, clientHeight,
             !fits ? ", too small for the check scenes"
                   : viewable ? ", mapped (keep it uncovered: a covered window may not hold the"
                                " picture)"
                              : ", not mapped: its pixels may not hold the picture");
    return fits ? viewable : -1;
}

int ShellRowsTopFirst()
{
    return 0;
}

// A scene that differs goes to the working folder, a file per scene.
int ShellSavePicture(int kind, const char* name, const unsigned char* rgb, int width, int height,
                     char* path, int size)
{
    path[0] = '\0';
    if (kind != kPictureOfDifference)
        return 0;
    return SaveCheckBmp(name, rgb, width, height, path, size);
}
