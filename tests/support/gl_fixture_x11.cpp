// The test support on the X11 shell: its window and GLX context, the X
// event queue, the C library's heap and descriptor 1.
#include "support/gl_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <GL/glx.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "input/keyboard.h"
#include "support/allocation_wrappers.h"
#include "state/demo_state.h"
#include "x11/x11_window.h"
#include "x11/x11_state.h"
#include "state/shell_window.h"

// ---------------------------------------------------------------- The window

int PumpMessages()
{
    if (!demo.shell->display)
        return -1;
    HandlePendingEvents();
    return demo.shell->closing ? 0 : -1;
}

// SetClientSize(width, height) is the shell's own (x11_window.h).

// A ConfigureNotify as the server sends it after a resize, sent through the
// server so that it arrives in the queue like the real one.
void ReportClientSize(int width, int height)
{
    Display* display = demo.shell->display;
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.display = display;
    event.xconfigure.event = demo.shell->mainWindow;
    event.xconfigure.window = demo.shell->mainWindow;
    event.xconfigure.width = width;
    event.xconfigure.height = height;
    XSendEvent(display, demo.shell->mainWindow, False, StructureNotifyMask, &event);
    XSync(display, False);
    for (int i = 0; i < 200 && (demo.clientWidth != width || demo.clientHeight != height); ++i) {
        HandlePendingEvents();
        if (demo.clientWidth != width || demo.clientHeight != height)
            usleep(5000);
    }
}

// Without -noreset the X server starts over whenever its last client leaves,
// which is every window's teardown here, and refuses connections meanwhile:
// one connection stays open while the test program runs, and the first one
// waits out a start-over that the previous program may have caused.
static void KeepTheServerUp()
{
    static Display* keepAlive = nullptr;
    for (int i = 0; i < 100 && !keepAlive; ++i) {
        keepAlive = XOpenDisplay(nullptr);
        if (!keepAlive)
            usleep(20000);
    }
}

void MainWindowTest::SetUp()
{
    ResetDemoState();
    UseRealClock();
    KeepTheServerUp();
}

// Hidden unless asked, as under Wine: this GL draws into and reads back
// from buffers of its own, so test programs running side by side on one
// display cannot spoil each other's pixels.
void MainWindowTest::CreateWindowOfClientSize(int width, int height, bool shown)
{
    ASSERT_EQ(1, CreateMainWindow(shown ? 1 : 0)) << "is DISPLAY set to a running X server?";
    if (shown)
        WaitUntilMapped();
    SetClientSize(width, height);
    ASSERT_EQ(width, demo.clientWidth);
    ASSERT_EQ(height, demo.clientHeight);
    // This GL takes a window's new size only at a swap (or when bound
    // again): until then the first frame drawn into the front buffer is
    // lost. One swap, before anything is drawn, gives the test buffers of
    // the size it asked for.
    glXSwapBuffers(demo.shell->display, demo.shell->mainWindow);
}

void MainWindowTest::DestroyMainWindowNow()
{
    DestroyMainWindow();
}

void MainWindowTest::TearDown()
{
    DestroyMainWindow();
    UseRealClock();
}

bool MainWindowIsOpen()
{
    return demo.shell->display && demo.shell->mainWindow && !demo.shell->closing;
}

// What the window shows once the shell has shown the record, as its loop
// does after each frame step.
std::string Caption()
{
    ShowWindowState();
    std::string caption;
    char* name = nullptr;
    if (demo.shell->display && XFetchName(demo.shell->display, demo.shell->mainWindow, &name) && name) {
        caption = name;
        XFree(name);
    }
    return caption;
}

// The key table directly: the X key path maps real keys to characters, and
// most codes the tests press (control codes, bit 8 set) have no key at all.
// As the window's key handler takes a key.
void Press(unsigned int code)
{
    RunKeyCommand(code);
    ShowWindowState();
}

// Another connection sends the Esc key to the window, as a keyboard would.
static void SendEscapeLater(unsigned long window, unsigned int delayMs)
{
    usleep(delayMs * 1000u);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, XK_Escape);
    XSendEvent(display, window, False, KeyPressMask, &event);
    XCloseDisplay(display);
}

int RunMainLoopWithEscapeAfter(unsigned int delayMs)
{
    std::thread escape(SendEscapeLater, demo.shell->mainWindow, delayMs);
    int code = RunEventLoop();
    escape.join();
    return code;
}

// ---------------------------------------------------------------- Contexts

const void* CurrentGlContext()
{
    return glXGetCurrentContext();
}

const void* ProgramGlContext()
{
    return demo.shell->glContext;
}

void MakeProgramContextCurrent()
{
    glXMakeCurrent(demo.shell->display, demo.shell->mainWindow, demo.shell->glContext);
}

void MakeNoContextCurrent()
{
    glXMakeCurrent(demo.shell->display, None, nullptr);
}

// ---------------------------------------------------------------- Memory

// What the program's own allocations hold. The GL's blocks are left out, as
// under Wine, where they live on the C library's heap that the Win32 heap
// walk does not see: this GL keeps growing its own caches frame by frame.
size_t HeapBytesInUse()
{
    return ProgramBytesInUse();
}

// ---------------------------------------------------------------- Font

// The names the shell asks the server for, in its order.
static XFontStruct* LoadShellFont()
{
    static const char* const names[] = {kOverlayFontName, kFallbackFontName};
    for (const char* name : names) {
        XFontStruct* font = XLoadQueryFont(demo.shell->display, name);
        if (font)
            return font;
    }
    return nullptr;
}

void MakeWindowSystemFontLists(GLuint firstList)
{
    XFontStruct* font = LoadShellFont();
    if (!font)
        return;
    glXUseXFont(font->fid, 0, 256, (int)firstList);
    XFreeFont(demo.shell->display, font);
}

int FontSpaceWidth()
{
    XFontStruct* font = LoadShellFont();
    if (!font)
        return 0;
    int width = XTextWidth(font, " ", 1);
    XFreeFont(demo.shell->display, font);
    return width;
}

// The tallest glyph's ink above the baseline, and the deepest's below.
int GlyphAscent()
{
    XFontStruct* font = LoadShellFont();
    if (!font)
        return 0;
    int ascent = font->max_bounds.ascent;
    XFreeFont(demo.shell->display, font);
    return ascent;
}

int GlyphDescent()
{
    XFontStruct* font = LoadShellFont();
    if (!font)
        return 0;
    int descent = font->max_bounds.descent;
    XFreeFont(demo.shell->display, font);
    return descent;
}

// ---------------------------------------------------------------- Standard output

// A pipe here holds 64 KiB, more than any run writes.
StandardOutputCapture::StandardOutputCapture(unsigned)
{
    int ends[2];
    fflush(stdout);
    if (pipe(ends) != 0)
        return;
    savedFd_ = dup(STDOUT_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    readFd_ = ends[0];
    fcntl(readFd_, F_SETFL, fcntl(readFd_, F_GETFL) | O_NONBLOCK);
    ok_ = savedFd_ >= 0;
}

StandardOutputCapture::~StandardOutputCapture()
{
    fflush(stdout);
    if (savedFd_ >= 0) {
        dup2(savedFd_, STDOUT_FILENO);
        close(savedFd_);
    }
    if (readFd_ >= 0)
        close(readFd_);
}

std::string StandardOutputCapture::Drain()
{
    std::string text;
    char buffer[512];
    for (;;) {
        ssize_t got = read(readFd_, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, (size_t)got);
    }
    return text;
}

void StandardOutputCapture::Remove()
{
    fflush(stdout);
    close(STDOUT_FILENO);
}
