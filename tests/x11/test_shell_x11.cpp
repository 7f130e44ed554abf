// The X11 shell: its window, visual and context, what it does with the
// events the server sends, its loop and the small window. The Win32 shell's
// counterparts are in tests/win32/test_shell_win32.cpp.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "bench/overlay.h"
#include "input/command_line.h"
#include "input/instructions.h"
#include "render/frame.h"
#include "state/demo_state.h"
#include "support/gl_fixture.h"
#include "x11/x11_window.h"
#include "x11/x11_state.h"
#include "state/shell_window.h"

// After GoogleTest: Xlib's None and Bool macros would rename its identifiers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <GL/glx.h>

namespace {

using X11ShellTest = MainWindowTest;

// No window is created here, so the values come from ResetDemoState alone and the test needs no X
// server connection of its own.
TEST(ShellState, StartsWithNoDisplayWindowContextOrSavedRectangle)
{
    ResetDemoState();
    const ShellState& shell = *demo.shell;
    EXPECT_EQ(nullptr, shell.display);
    EXPECT_EQ(0u, shell.mainWindow);
    EXPECT_EQ(nullptr, shell.glContext);
    EXPECT_EQ(0u, shell.deleteAtom);
    EXPECT_EQ(0, shell.savedX + shell.savedY + shell.savedWidth + shell.savedHeight);
    EXPECT_EQ(0, shell.fontLoaded);
    EXPECT_EQ(0, shell.closing);
}

// A display whose GLX offers no swap control (Xvfb's) leaves the interval
// to the driver, and the program must say so; one that offers it gets 0.
TEST_F(X11ShellTest, SwapIntervalIsZeroWhereOfferedAndOtherwiseNamedAsNotOffered)
{
    CreateWindowOfClientSize(200, 120);
    Display* display = demo.shell->display;
    std::string offered = glXQueryExtensionsString(display, DefaultScreen(display));
    // The added spaces let a name match as a whole word, even at either end of the list. Without
    // them a longer name such as GLX_EXT_swap_control_tear would count as GLX_EXT_swap_control.
    offered = " " + offered + " ";
    bool control = offered.find(" GLX_EXT_swap_control ") != std::string::npos ||
                   offered.find(" GLX_MESA_swap_control ") != std::string::npos;
    // The extension list is printed on failure, so the log shows which of the two outcomes this
    // display called for.
    EXPECT_EQ(control ? 0 : kSwapNoControl, demo.swapInterval) << offered;
}

// A key as the keyboard would send it, through the server.
void SendKey(KeySym symbol, unsigned int state)
{
    Display* display = demo.shell->display;
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = demo.shell->mainWindow;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    // The modifier state travels apart from the key. XK_l with ShiftMask is the same keycode as
    // plain XK_l, and the receiver turns the pair into L or l.
    event.xkey.state = state;
    event.xkey.keycode = XKeysymToKeycode(display, symbol);
    XSendEvent(display, demo.shell->mainWindow, False, KeyPressMask, &event);
    // XSync flushes the request and waits until the server has dealt with it, so the event is back
    // in the client's queue before HandlePendingEvents looks for it. Passing False keeps queued
    // events; True would discard the key just sent.
    XSync(display, False);
    HandlePendingEvents();
}

// The window manager's request to close, as it sends it.
void SendDeleteWindow()
{
    Display* display = demo.shell->display;
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = demo.shell->mainWindow;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 means the data is read as longs, which is why the atom and the time go into
    // data.l.
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(display, demo.shell->mainWindow, False, NoEventMask, &event);
    // Unlike SendKey, this handles nothing: the message stays queued, so the caller decides what
    // picks it up.
    XSync(display, False);
}

// Where the window is on the screen (its client area) and its size.
struct Placement {
    int x, y, width, height;
};

Placement WindowPlacement()
{
    Display* display = demo.shell->display;
    XSync(display, False);
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, demo.shell->mainWindow, &root, &x, &y, &width, &height, &border, &depth);
    // XGetGeometry gives x and y relative to the parent, which may be a window manager's frame.
    // Translating the window's own origin (0, 0) to the root overwrites them with screen
    // coordinates.
    XTranslateCoordinates(display, demo.shell->mainWindow, root, 0, 0, &x, &y, &child);
    return Placement{x, y, (int)width, (int)height};
}

TEST_F(X11ShellTest, CreationLeavesARealContextCurrentWithTheListsAndLayout)
{
    CreateWindowOfClientSize(320, 240);
    EXPECT_NE(nullptr, demo.shell->glContext);
    EXPECT_EQ(ProgramGlContext(), CurrentGlContext());
    // The context is bound to the X window itself, so the current drawable and the window share
    // one id.
    EXPECT_EQ(demo.shell->mainWindow, glXGetCurrentDrawable());
    EXPECT_NE(nullptr, glGetString(GL_RENDERER));
    EXPECT_TRUE(glIsList(demo.listTextured));
    EXPECT_TRUE(glIsList(demo.listPlain));
    EXPECT_TRUE(glIsList(demo.listWire));
    EXPECT_EQ(demo.listPlain, demo.currentList);
    EXPECT_EQ(0, demo.fontListsPending);
    EXPECT_EQ(1, demo.shell->fontLoaded);
    EXPECT_NE(nullptr, demo.ringPositions);

    EXPECT_EQ("Dravik's Quarble Application", Caption());
    XClassHint hint = {nullptr, nullptr};
    ASSERT_NE(0, XGetClassHint(demo.shell->display, demo.shell->mainWindow, &hint));
    EXPECT_STREQ("Quarble", hint.res_class);
    // Xlib allocates both strings of the hint, and the caller must free them separately.
    XFree(hint.res_name);
    XFree(hint.res_class);

    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_NE(0, XGetWMProtocols(demo.shell->display, demo.shell->mainWindow, &protocols, &count));
    // The count is exact, so registering a further protocol on the window means changing this test
    // too.
    ASSERT_EQ(1, count) << "the window manager is asked to send a close request";
    EXPECT_EQ(demo.shell->deleteAtom, protocols[0]);
    EXPECT_EQ(XInternAtom(demo.shell->display, "WM_DELETE_WINDOW", False), protocols[0]);
    XFree(protocols);
}

TEST_F(X11ShellTest, VisualIsDoubleBufferedRgbaWithDepth)
{
    CreateWindowOfClientSize(200, 120);
    XWindowAttributes attributes;
    ASSERT_NE(0, XGetWindowAttributes(demo.shell->display, demo.shell->mainWindow, &attributes));
    XVisualInfo wanted;
    memset(&wanted, 0, sizeof wanted);
    // VisualIDMask makes the id the one field of the template that is compared, so the lookup
    // finds the very visual the window was created with.
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int found = 0;
    XVisualInfo* visual = XGetVisualInfo(demo.shell->display, VisualIDMask, &wanted, &found);
    ASSERT_NE(nullptr, visual);
    int useGl = 0, doubleBuffer = 0, rgba = 0, depth = 0;
    glXGetConfig(demo.shell->display, visual, GLX_USE_GL, &useGl);
    glXGetConfig(demo.shell->display, visual, GLX_DOUBLEBUFFER, &doubleBuffer);
    glXGetConfig(demo.shell->display, visual, GLX_RGBA, &rgba);
    glXGetConfig(demo.shell->display, visual, GLX_DEPTH_SIZE, &depth);
    XFree(visual);
    EXPECT_EQ(1, useGl);
    EXPECT_EQ(1, doubleBuffer);
    EXPECT_EQ(1, rgba);
    // The depth is a lower bound, because a server may offer more bits than asked for, for example
    // 24.
    EXPECT_GE(depth, 16);
}

TEST_F(X11ShellTest, ResizesAndReportedSizesAreStored)
{
    CreateWindowOfClientSize(200, 100);
    SetClientSize(640, 480);
    EXPECT_EQ(640, demo.clientWidth);
    EXPECT_EQ(480, demo.clientHeight);
    Placement p = WindowPlacement();
    EXPECT_EQ(640, p.width);
    EXPECT_EQ(480, p.height);
    // X refuses a window of zero width or height, so such sizes cannot be reached by resizing the
    // real one. The pairs cover a zero in both dimensions and in each alone, then return to the
    // window's true size.
    struct { int w, h; } reports[] = {{1024, 700}, {0, 0}, {300, 0}, {0, 100}, {640, 480}};
    for (const auto& r : reports) {
        ReportClientSize(r.w, r.h);
        EXPECT_EQ(r.w, demo.clientWidth);
        EXPECT_EQ(r.h, demo.clientHeight);
    }
}

// A zero-sized client must neither crash a frame nor divide by its height,
// even with the status lines (whose step divides by it) showing.
TEST_F(X11ShellTest, ZeroSizedClientIsStoredAndFramesStillRun)
{
    CreateWindowOfClientSize(200, 100);
    // The status text is filled in before the first zero-sized frame.
    UpdateStatusText();
    ReportClientSize(0, 0);
    EXPECT_EQ(0, demo.clientWidth);
    EXPECT_EQ(0, demo.clientHeight);
    PaintFrame();
    ReportClientSize(200, 0);
    PaintFrame();
    ReportClientSize(0, 100);
    PaintFrame();

    SetClientSize(200, 120);
    demo.settings.fogMode = 1;
    // With double buffering off the frame is drawn straight to the front buffer, which is the one
    // ReadPixel looks at below.
    demo.settings.doubleBuffer = 0;
    PaintFrame();
    EXPECT_TRUE(ColorNear(kFogPixel, ReadPixel(2, 2, GL_FRONT)))
        << "frames draw again after the zero size";
}

TEST_F(X11ShellTest, KeysFromTheServerReachTheKeyTable)
{
    CreateWindowOfClientSize(200, 120);
    SendKey(XK_c, 0);
    EXPECT_EQ(2, demo.settings.cullMode);
    SendKey(XK_l, ShiftMask);
    EXPECT_EQ(2, demo.settings.lightCount) << "shift makes it L";
    SendKey(XK_l, 0);
    EXPECT_EQ(1, demo.settings.lightCount);
    SendKey(XK_space, 0);
    EXPECT_EQ(1, demo.settings.overlayMode);
    // Shift itself is a key press that yields no character. The overlay mode set by the space
    // before it must stay at 1.
    SendKey(XK_Shift_L, ShiftMask);
    EXPECT_EQ(1, demo.settings.overlayMode) << "a key without a character does nothing";
    EXPECT_TRUE(MainWindowIsOpen());
    // Escape comes last because it closes the window the other keys are sent to. PumpMessages must
    // still be callable afterwards and return 0.
    SendKey(XK_Escape, 0);
    EXPECT_FALSE(MainWindowIsOpen());
    EXPECT_EQ(0, PumpMessages());
}

TEST_F(X11ShellTest, F1AndF2PrintTheInstructionsAndTheRendererOnStandardOutput)
{
    CreateWindowOfClientSize(200, 120);
    // The expected strings are copied while the context is current and before the capture starts.
    std::string vendor = (const char*)glGetString(GL_VENDOR);
    std::string extensions = (const char*)glGetString(GL_EXTENSIONS);
    std::string instructions, renderer;
    {
        // The capture lives in its own block, so it is gone before the comparisons run and
        // GoogleTest reports any failure. Draining after each key keeps the two texts apart.
        StandardOutputCapture output;
        ASSERT_TRUE(output.Ok());
        SendKey(XK_F1, 0);
        instructions = output.Drain();
        SendKey(XK_F2, 0);
        renderer = output.Drain();
    }
    EXPECT_EQ(std::string(kInstructionsText), instructions);
    // A find result of 0 means the text begins with the vendor line, which is stricter than merely
    // containing it.
    EXPECT_EQ(0u, renderer.find("Vendor:  " + vendor + "\nRenderer:  ")) << renderer;
    EXPECT_NE(std::string::npos, renderer.find("\nExtensions:  " + extensions));
    EXPECT_TRUE(MainWindowIsOpen());
}

TEST_F(X11ShellTest, EscapeAndCloseRequestEndTheLoopWithZero)
{
    CreateWindowOfClientSize(160, 120);
    Press(0x1B);
    EXPECT_EQ(0, RunEventLoop());
    EXPECT_EQ(nullptr, demo.shell->display) << "the loop closed the window and the display";
    EXPECT_EQ(nullptr, CurrentGlContext());

    // Creating a second window in the same test also shows that the shell can start again after
    // the loop has torn everything down.
    CreateWindowOfClientSize(160, 120);
    // The request is still unread when the loop starts, so the loop itself must take it from the
    // queue and end.
    SendDeleteWindow();
    EXPECT_EQ(0, RunEventLoop());
    EXPECT_EQ(nullptr, demo.shell->display);
}

TEST_F(X11ShellTest, LoopRendersFramesWhileIdle)
{
    CreateWindowOfClientSize(160, 120);
    // Cleared so that frames drawn while the window was being created do not count.
    demo.frameCount = 0;
    EXPECT_EQ(0, RunMainLoopWithEscapeAfter(200));
    EXPECT_GT(demo.frameCount, 0);
    EXPECT_EQ(nullptr, demo.shell->display);
}

TEST_F(X11ShellTest, SmallStartRestoresToThePresetRectangleThenShrinksAboutItsCentre)
{
    ParseCommandLine("-q");
    ASSERT_EQ(1, CreateMainWindow(1));
    WaitUntilMapped();
    Placement p = WindowPlacement();
    EXPECT_EQ(256, p.width);
    EXPECT_EQ(256, p.height);
    EXPECT_EQ(256, demo.clientWidth);

    // The window started small and has no earlier normal rectangle to return to, so the preset one
    // is expected: 400 by 300 at (50, 50).
    Press('Q');
    EXPECT_EQ(0, demo.smallWindow);
    p = WindowPlacement();
    EXPECT_EQ(50, p.x);
    EXPECT_EQ(50, p.y);
    EXPECT_EQ(400, p.width);
    EXPECT_EQ(300, p.height);

    Press('q');
    EXPECT_EQ(1, demo.smallWindow);
    EXPECT_EQ(50, demo.shell->savedX);
    EXPECT_EQ(400, demo.shell->savedWidth);
    p = WindowPlacement();
    // The centre of the 400 by 300 rectangle at (50, 50) is (250, 200). Half of 256 is 128, so the
    // small window belongs at (122, 72).
    EXPECT_EQ(250 - 128, p.x);
    EXPECT_EQ(200 - 128, p.y);
    EXPECT_EQ(256, p.width);
    EXPECT_EQ(256, p.height);

    Press('Q');
    p = WindowPlacement();
    EXPECT_EQ(50, p.x);
    // The bottom edge is 50 + 300 = 350, so this checks y and height together.
    EXPECT_EQ(350, p.y + p.height);
    // The stored client size follows the server's events, so they must be handled before it is
    // compared.
    PumpMessages();
    EXPECT_EQ(400, demo.clientWidth) << "the server's report of the size arrives";
    EXPECT_EQ(300, demo.clientHeight);
}

TEST_F(X11ShellTest, ShrinkingANormalWindowRemembersItsRectangle)
{
    CreateWindowOfClientSize(500, 400);
    // The window is moved through Xlib directly, behind the shell's back, and the events this
    // causes are pumped before the shell is asked to shrink it.
    XMoveResizeWindow(demo.shell->display, demo.shell->mainWindow, 100, 60, 520, 460);
    XSync(demo.shell->display, False);
    PumpMessages();
    ShellSetSmallWindow(1);
    EXPECT_EQ(100, demo.shell->savedX);
    EXPECT_EQ(60, demo.shell->savedY);
    Placement p = WindowPlacement();
    // The centre is 100 + 260 = 360 across and 60 + 230 = 290 down, which puts the small window at
    // (232, 162).
    EXPECT_EQ(100 + 520 / 2 - 128, p.x);
    EXPECT_EQ(60 + 460 / 2 - 128, p.y);
    // Going back must give the exact rectangle from before the shrink, not one recomputed from the
    // small window.
    ShellSetSmallWindow(0);
    p = WindowPlacement();
    EXPECT_EQ(100, p.x);
    EXPECT_EQ(60, p.y);
    EXPECT_EQ(520, p.width);
    EXPECT_EQ(460, p.height);
}

}  // namespace
