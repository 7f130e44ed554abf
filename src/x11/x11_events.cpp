#include "x11/x11_events.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>

#include "input/instructions.h"
#include "input/keyboard.h"
#include "render/frame.h"
#include "render/renderer_info.h"
#include "state/demo_state.h"
#include "state/shell.h"
#include "state/shell_gl.h"
#include "x11/x11_state.h"
#include "state/shell_window.h"

// Without a Window menu, F1 and F2 print what its Instructions and Who's
// Rendering commands show.
static void PrintInstructions()
{
    fputs(kInstructionsText, stdout);
    fflush(stdout);
}

static void PrintRendererInfo()
{
    ShellBindContext();
    char* text = CurrentRendererInfo();
    if (text)
        printf("%s\n", text);
    fflush(stdout);
    free(text);
}

static void OnKeyPress(XKeyEvent* key)
{
    char text[16];
    KeySym symbol = NoSymbol;
    int count = XLookupString(key, text, sizeof text, &symbol, nullptr);
    if (symbol == XK_F1) {
        PrintInstructions();
        return;
    }
    if (symbol == XK_F2) {
        PrintRendererInfo();
        return;
    }
    for (int i = 0; i < count; ++i) {
        RunKeyCommand((unsigned char)text[i]);
        ShowWindowState();
    }
}

static void OnConfigure(XConfigureEvent* configure)
{
    int resized = configure->width != demo.clientWidth || configure->height != demo.clientHeight;
    demo.clientWidth = configure->width;
    demo.clientHeight = configure->height;
    // Mesa's software GL takes a window's new size at a swap or a bind; bind
    // again, or the first frame drawn into the front buffer is lost.
    if (resized && ShellContextIsCurrent())
        glXMakeCurrent(demo.shell->display, demo.shell->mainWindow, demo.shell->glContext);
}

static void OnClientMessage(XClientMessageEvent* message)
{
    if (message->format == 32 && (unsigned long)message->data.l[0] == demo.shell->deleteAtom)
        ShellQuit();
}

void HandleEvent(XEvent* event)
{
    switch (event->type) {
    case ConfigureNotify:
        OnConfigure(&event->xconfigure);
        break;
    case KeyPress:
        OnKeyPress(&event->xkey);
        break;
    case ClientMessage:
        OnClientMessage(&event->xclient);
        break;
    case Expose:
        // While frames follow each other the next one repaints anyway.
        if (!demo.settings.animate && event->xexpose.count == 0)
            PaintFrame();
        break;
    default:
        break;
    }
}
