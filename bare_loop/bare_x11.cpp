// The bare drawing loop's X11 part: the program's own window and context in
// its small size, a monotonic clock, the event pump and the swap
// (bare_loop.cpp draws and times).
#include <X11/Xlib.h>
#include <GL/glx.h>

#include <time.h>

#include <cstdio>
#include <cstring>

#include "bare_loop.h"
#include "bare_usage.h"
#include "bare_window.h"
#include "state/demo_state.h"
#include "x11/x11_window.h"
#include "x11/x11_state.h"

static double SecondsOf(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return (double)now.tv_sec + now.tv_nsec * 1e-9;
}

double BareSeconds()
{
    return SecondsOf(CLOCK_MONOTONIC);
}

double BareThreadCpuMs()
{
    return SecondsOf(CLOCK_THREAD_CPUTIME_ID) * 1000.0;
}

int BarePumpMessages()
{
    HandlePendingEvents();
    return !demo.shell->closing;
}

void BareMessageCheck()
{
    XPending(demo.shell->display);
}

void BareSwapBuffers()
{
    glXSwapBuffers(demo.shell->display, demo.shell->mainWindow);
}

void BareRestoreContext()
{
    if (glXGetCurrentContext() != demo.shell->glContext ||
        glXGetCurrentDrawable() != demo.shell->mainWindow)
        glXMakeCurrent(demo.shell->display, demo.shell->mainWindow, demo.shell->glContext);
}

// The window is the program's own already.
void BareAttachProgram()
{
}

// "-full": the timed run in the program's full-size window instead of the
// small one, to set beside a long benchmark started as a user starts it.
int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    int answered = AnswerBareArguments(mode);
    if (answered >= 0)
        return answered;
    int full = strcmp(mode, "-full") == 0;
    demo.smallWindow = full ? 0 : 1;
    if (!CreateMainWindow(1)) {
        printf("error: no window or GL context\n");
        return 1;
    }
    WaitUntilMapped();
    int result = RunBareLoop(full ? "" : mode, argc > 2 ? argv + 2 : nullptr,
                             argc > 2 ? argc - 2 : 0, demo.clientWidth, demo.clientHeight);
    DestroyMainWindow();
    return result;
}
