#include "x11/x11_window.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <GL/glx.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "bench/benchmark.h"
#include "bench/frame_advance.h"
#include "render/frame.h"
#include "render/gl_setup.h"
#include "state/demo_state.h"
#include "state/window_facts.h"
#include "x11/x11_events.h"
#include "x11/x11_state.h"
#include "state/shell_window.h"

// Xlib calls this when the display goes away, and ends the program on its
// return; say why first, and end without running exit handlers that would
// talk to the lost display.
static int OnDisplayLost(Display*)
{
    fputs("quarble: the connection to the X display was lost\n", stderr);
    fflush(stderr);
    _exit(1);
    return 0;
}

// An X error the program did not expect ends it as Xlib's own handler
// would, but with one line of its own: most often the window was destroyed
// by another client, and every later request on it fails. (The GL's own
// handlers, set around requests that may fail, come before this one.)
static int OnXError(Display* display, XErrorEvent* error)
{
    if (error->resourceid == demo.shell->mainWindow && demo.shell->mainWindow != 0)
        fputs("quarble: the window was destroyed by another program\n", stderr);
    else {
        char text[256];
        XGetErrorText(display, error->error_code, text, (int)sizeof text);
        fprintf(stderr, "quarble: an X request failed: %s (request %d)\n", text,
                error->request_code);
    }
    fflush(stderr);
    _exit(1);
    return 0;
}

// A colour size of 1 asks for at least one bit and prefers the deepest available; the depth buffer
// must have at least 16 bits. The result is null when nothing fits, and otherwise the caller frees
// it with XFree.
static XVisualInfo* ChooseVisual(Display* display)
{
    int attributes[] = {GLX_RGBA,       GLX_DOUBLEBUFFER, GLX_RED_SIZE,   1,
                        GLX_GREEN_SIZE, 1,                GLX_BLUE_SIZE,  1,
                        GLX_DEPTH_SIZE, 16,               None};
    return glXChooseVisual(display, DefaultScreen(display), attributes);
}

static void ClientSizeToCreate(Display* display, int* width, int* height)
{
    demo.shownSmall = demo.smallWindow;
    if (demo.smallWindow) {
        // Restoring from the small size at start goes to the preset rectangle.
        demo.shell->savedX = kPresetRestoreX;
        demo.shell->savedY = kPresetRestoreY;
        demo.shell->savedWidth = kPresetRestoreWidth;
        demo.shell->savedHeight = kPresetRestoreHeight;
        *width = kSmallClientEdge;
        *height = kSmallClientEdge;
        return;
    }
    int screenWidth = DisplayWidth(display, DefaultScreen(display));
    int screenHeight = DisplayHeight(display, DefaultScreen(display));
    *width = kDefaultClientWidth < screenWidth ? kDefaultClientWidth : screenWidth;
    *height = kDefaultClientHeight < screenHeight ? kDefaultClientHeight : screenHeight;
}

static Window MakeWindow(Display* display, XVisualInfo* visual, int width, int height)
{
    Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes attributes;
    memset(&attributes, 0, sizeof attributes);
    attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.event_mask = StructureNotifyMask | ExposureMask | KeyPressMask;
    Window window = XCreateWindow(display, root, 0, 0, (unsigned)width, (unsigned)height, 0,
                                  visual->depth, InputOutput, visual->visual,
                                  CWColormap | CWBackPixmap | CWBorderPixel | CWEventMask,
                                  &attributes);
    // Xlib takes the names as writable strings.
    char className[sizeof kClassName];
    snprintf(className, sizeof className, "%s", kClassName);
    char instanceName[] = "quarble";
    XClassHint hint = {instanceName, className};
    XSetClassHint(display, window, &hint);
    XSizeHints size;
    memset(&size, 0, sizeof size);
    size.flags = PSize;
    size.width = width;
    size.height = height;
    XSetWMNormalHints(display, window, &size);
    // Tools find a program's windows by its process.
    long pid = (long)getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, (const unsigned char*)&pid, 1);
    Atom deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteAtom, 1);
    demo.shell->deleteAtom = deleteAtom;
    return window;
}

static int Fail(Display* display, const char* message)
{
    fprintf(stderr, "quarble: %s\n", message);
    if (display)
        XCloseDisplay(display);
    demo.shell->display = nullptr;
    return 0;
}

int CreateMainWindow(int show)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return Fail(nullptr, "cannot open the X display (is DISPLAY set?)");
    XSetIOErrorHandler(OnDisplayLost);
    XSetErrorHandler(OnXError);
    // Without the extension every visual query fails too; say the cause.
    int glxErrorBase = 0, glxEventBase = 0;
    if (!glXQueryExtension(display, &glxErrorBase, &glxEventBase)) {
        char message[256];
        snprintf(message, sizeof message,
                 "the X display %s has no GLX extension, which OpenGL on X needs",
                 DisplayString(display));
        return Fail(display, message);
    }
    XVisualInfo* visual = ChooseVisual(display);
    if (!visual)
        return Fail(display, "the X display offers no double-buffered RGBA visual with a depth buffer");
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    if (!context) {
        XFree(visual);
        return Fail(display, "glXCreateContext() failed");
    }
    int width = 0, height = 0;
    ClientSizeToCreate(display, &width, &height);
    Window window = MakeWindow(display, visual, width, height);
    XFree(visual);
    demo.shell->display = display;
    demo.shell->mainWindow = window;
    demo.shell->glContext = context;
    demo.clientWidth = width;
    demo.clientHeight = height;
    glXMakeCurrent(display, window, context);
    ShellSetCaption(kWindowTitle);
    SetUpGl();
    if (show) {
        XMapWindow(display, window);
        XFlush(display);
    }
    return 1;
}

void WaitUntilMapped()
{
    for (;;) {
        XEvent event;
        XWindowEvent(demo.shell->display, demo.shell->mainWindow, StructureNotifyMask, &event);
        HandleEvent(&event);
        if (event.type == MapNotify)
            return;
    }
}

void HandlePendingEvents()
{
    while (demo.shell->display && XPending(demo.shell->display)) {
        XEvent event;
        XNextEvent(demo.shell->display, &event);
        HandleEvent(&event);
    }
}

void SetClientSize(int width, int height)
{
    XResizeWindow(demo.shell->display, demo.shell->mainWindow, (unsigned)width, (unsigned)height);
    XSync(demo.shell->display, False);
    for (int i = 0; i < 200 && (demo.clientWidth != width || demo.clientHeight != height); ++i) {
        HandlePendingEvents();
        if (demo.clientWidth != width || demo.clientHeight != height)
            usleep(5000);
    }
}

void DestroyMainWindow()
{
    ShellState& shell = *demo.shell;
    if (!shell.display)
        return;
    glXMakeCurrent(shell.display, None, nullptr);
    if (shell.glContext)
        glXDestroyContext(shell.display, shell.glContext);
    if (shell.mainWindow)
        XDestroyWindow(shell.display, shell.mainWindow);
    XCloseDisplay(shell.display);
    shell = ShellState();
    // The GL owned the string, and it went with the context: a window made
    // later in this process must ask its own context again.
    demo.extensionsString = nullptr;
}

// One event per pass, and a frame whenever none waits, as the Windows loop does.
int RunEventLoop()
{
    while (!demo.shell->closing) {
        if (demo.settings.animate && !XPending(demo.shell->display)) {
            AdvanceFrame();
            ShowWindowState();
            PaintFrame();
            continue;
        }
        XEvent event;
        XNextEvent(demo.shell->display, &event);
        HandleEvent(&event);
    }
    EndBenchmarkAtExit();
    DestroyMainWindow();
    return 0;
}
