/*
 * Checks the Win32 shell from outside: a real window is created, messages, menu commands and key
 * commands are given to it, and the results are read back from the window, its GL context and the
 * global demo record with its shell part. Because that record is shared by the tests and the
 * program, options that creation acts on are set before the window is made. A message box or
 * dialog holds up the call that opens it, so its ModalWatcher is built first and joined after.
 * Tests of the message loop post their messages, so that the loop itself fetches them.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "bench/overlay.h"
#include "input/command_line.h"
#include "input/instructions.h"
#include "input/keyboard.h"
#include "render/frame.h"
#include "render/renderer_info.h"
#include "resource.h"
#include "state/demo_state.h"
#include "support/gl_fixture_win32.h"
#include "win32/about_box.h"
#include "win32/main_window.h"
#include "win32/window_proc.h"
#include "state/shell_window.h"
#include "win32/win32_state.h"

namespace {

using WindowTest = Win32WindowTest;

TEST(ShellState, StartsWithNoWindowContextOrSavedRectangle)
{
    // This test has no window fixture, so it resets the global record itself; what another test
    // left there would otherwise be read as the starting state.
    ResetDemoState();
    const ShellState& shell = *demo.shell;
    EXPECT_EQ(nullptr, shell.appInstance);
    EXPECT_EQ(nullptr, shell.mainWindow);
    EXPECT_EQ(0, shell.savedRect.left + shell.savedRect.top + shell.savedRect.right +
                     shell.savedRect.bottom);
    EXPECT_EQ(nullptr, shell.glContext);
    EXPECT_EQ(nullptr, shell.paintDc);
    EXPECT_EQ(nullptr, shell.boundDc);
}

TEST_F(WindowTest, CreationLeavesARealContextCurrentWithTheListsAndLayout)
{
    CreateWindowOfClientSize(320, 240);
    EXPECT_NE(nullptr, demo.shell->glContext);
    // The context check comes before glGetString and glIsList, which answer only for a current
    // context.
    EXPECT_EQ(demo.shell->glContext, wglGetCurrentContext());
    EXPECT_NE(nullptr, glGetString(GL_RENDERER));
    EXPECT_TRUE(glIsList(demo.listTextured));
    EXPECT_TRUE(glIsList(demo.listPlain));
    EXPECT_TRUE(glIsList(demo.listWire));
    // The plain list is the one in use at the start, though all three have been built.
    EXPECT_EQ(demo.listPlain, demo.currentList);
    EXPECT_EQ(0, demo.fontListsPending);
    EXPECT_NE(nullptr, demo.ringPositions);
    EXPECT_EQ(demo.shell->mainWindow, window);

    char caption[128] = "";
    GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ("Dravik's Quarble Application", caption);
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    EXPECT_STREQ("Quarble", className);
    EXPECT_NE(nullptr, GetMenu(window)) << "the class menu is attached";
}

TEST_F(WindowTest, PixelFormatIsDoubleBufferedRgbaWithDepth)
{
    CreateWindowOfClientSize(200, 120);
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd = {};
    int format = GetPixelFormat(dc);
    // GetPixelFormat gives 0 for a DC whose format was never set, and there would then be nothing
    // to describe.
    ASSERT_NE(0, format);
    DescribePixelFormat(dc, format, sizeof pfd, &pfd);
    ReleaseDC(window, dc);
    EXPECT_TRUE(pfd.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_TRUE(pfd.dwFlags & PFD_SUPPORT_OPENGL);
    EXPECT_EQ(PFD_TYPE_RGBA, pfd.iPixelType);
    // A lower bound, not an equality: Windows picks the nearest format the driver has, which may
    // be deeper.
    EXPECT_GE(pfd.cDepthBits, 16);
}

// Wine offers WGL_EXT_swap_control, and a new shown window starts at the
// driver's interval 1: swaps would wait for the display's refresh. (A
// hidden one draws off the screen, where no interval applies.)
TEST_F(WindowTest, VsyncKeepsTheDriversSwapInterval)
{
    // Set before the window exists, since creation is where the interval is otherwise put to 0, as
    // the next test shows.
    demo.keepSwapInterval = 1;
    CreateWindowOfClientSize(200, 120, SW_SHOWNORMAL);
    ASSERT_NE(-1, WglSwapInterval()) << "this WGL offers no wglGetSwapIntervalEXT";
    EXPECT_EQ(1, WglSwapInterval()) << "the driver's own interval";
    EXPECT_EQ(WglSwapInterval(), demo.swapInterval);
}

TEST_F(WindowTest, CreationAsksForSwapIntervalZero)
{
    // Shown for the same reason as above: on a hidden window the interval would not apply.
    CreateWindowOfClientSize(200, 120, SW_SHOWNORMAL);
    ASSERT_NE(-1, WglSwapInterval()) << "this WGL offers no wglGetSwapIntervalEXT";
    EXPECT_EQ(0, WglSwapInterval());
    EXPECT_EQ(0, demo.swapInterval);
}

TEST_F(WindowTest, SizeMessagesStoreRestoredAndMaximizedSizesOnly)
{
    CreateWindowOfClientSize(200, 100);
    // The rows run in order and build on each other: the minimized and max-show rows expect the
    // 1024 x 700 left by the maximized row, not their own sizes. The last row shows that a zero
    // size is stored when the type is a restored one, so it is the type that decides and not the
    // size.
    struct { WPARAM type; int w, h; int expectW, expectH; } cases[] = {
        {SIZE_RESTORED, 640, 480, 640, 480},
        {SIZE_MAXIMIZED, 1024, 700, 1024, 700},
        {SIZE_MINIMIZED, 0, 0, 1024, 700},
        {SIZE_MAXSHOW, 5, 5, 1024, 700},
        {SIZE_RESTORED, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The message goes straight to the window procedure and the window itself is not resized.
        // MAKELPARAM puts the width in the low word and the height in the high word, as WM_SIZE
        // carries them.
        EXPECT_EQ(0, SendMessageA(window, WM_SIZE, c.type, MAKELPARAM(c.w, c.h)));
        EXPECT_EQ(c.expectW, demo.clientWidth) << c.type;
        EXPECT_EQ(c.expectH, demo.clientHeight) << c.type;
    }
}

TEST_F(WindowTest, RealMinimizeKeepsTheSizeAndRestoreStoresIt)
{
    CreateWindowOfClientSize(300, 200, SW_SHOWNORMAL);
    // Windows reports a client size of zero for a minimized window; the 300 x 200 from before must
    // outlast that message.
    ShowWindow(window, SW_MINIMIZE);
    PumpMessages();
    EXPECT_EQ(300, demo.clientWidth);
    EXPECT_EQ(200, demo.clientHeight);
    ShowWindow(window, SW_RESTORE);
    // Wine may finish the restore through the X server after ShowWindow
    // returns; the sizes are compared once the window is no longer iconic.
    for (int i = 0; i < 200 && IsIconic(window); ++i) {
        // At most 200 waits of 10 ms, about two seconds, with messages pumped in between so that
        // the restore can arrive.
        Sleep(10);
        PumpMessages();
    }
    PumpMessages();
    ASSERT_FALSE(IsIconic(window));
    RECT client;
    GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    EXPECT_EQ(client.right, demo.clientWidth);
    EXPECT_EQ(client.bottom, demo.clientHeight);
}

// A zero-sized client must neither crash a frame nor divide by its height,
// even with the status lines (whose step divides by it) showing.
TEST_F(WindowTest, ZeroSizedClientIsStoredAndFramesStillRun)
{
    CreateWindowOfClientSize(200, 100);
    UpdateStatusText();
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 0));
    EXPECT_EQ(0, demo.clientWidth);
    EXPECT_EQ(0, demo.clientHeight);
    PaintFrame();
    // Each side is also zero on its own, as a division by only one of them would not show up with
    // the other cases.
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 0));
    PaintFrame();
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 100));
    PaintFrame();

    SetClientSize(200, 120);
    demo.settings.fogMode = 1;
    // Single buffered, the frame goes to the front buffer, which is the one read below.
    demo.settings.doubleBuffer = 0;
    PaintFrame();
    EXPECT_TRUE(ColorNear(kFogPixel, ReadPixel(2, 2, GL_FRONT)))
        << "frames draw again after the zero size";
}

TEST_F(WindowTest, PaletteChangedByThisWindowReturnsZero)
{
    CreateWindowOfClientSize(200, 120);
    // The wParam names the window that changed the palette. When it is this window it must not
    // realize its palette again, or its own change would set off another.
    EXPECT_EQ(0, SendMessageA(window, WM_PALETTECHANGED, (WPARAM)window, 0));
    EXPECT_EQ(0, SendMessageA(window, WM_ERASEBKGND, 0, 0));
}

std::string ExpectedInstructions()
{
    // The list is written out a second time on purpose, so a change to the program's text,
    // spelling included, has to be made here too. The bound must follow the number of lines: with
    // fewer than 23 the array ends in null pointers, which std::string cannot take.
    static const char* const lines[23] = {
        "+/-\tIncrease/Decrease sphere count",
        "1\tToggle draing one ball",
        "A\tUse AA lines",
        "a\tToggle animation",
        "B/b\tBenchmark long/short",
        "C/c\tCycle cull modes",
        "D/d\tToggle Single/Double buffered",
        "F/f\tToggle fog mode",
        "k/K\tChange kind of light",
        "L/l\tIncrease/Decrease number of lights",
        "M/m\tToggle Smooth/Flat",
        "Q/q\tToggle Small Window",
        "R/r\tToggle Vertex Array Range",
        "S/s\tFaster/slower",
        "T/t\tToggle Texturing",
        "U/u\tToggle User Clip Plane",
        "V/v\tToggle Vertex Array Usage",
        "W/w\tToggle Solid/Wireframe",
        "9\tToggle Alpha Test Never",
        "*\tToggle Vertex Arrays to Tris/TriStrips?",
        "Show current state",
        "space\tShow frame rate",
        "Esc\tExit",
    };
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\n";
    return text;
}

TEST_F(WindowTest, InstructionsShowTheKeyListInAMessageBox)
{
    CreateWindowOfClientSize(200, 150);
    // The constant is compared exactly here, so the looser comparison of the box's text below
    // cannot hide a change in it.
    EXPECT_EQ(ExpectedInstructions(), std::string(kInstructionsText));
    ModalWatcher watcher("Since you asked...", ModalWatcher::kCommandOk);
    EXPECT_EQ(0, SendMessageA(window, WM_COMMAND, IDM_INSTRUCTIONS, 0));
    WatchedWindow box = watcher.Join();
    ASSERT_TRUE(box.found);
    EXPECT_EQ("Since you asked...", box.title);
    // The box's static control may drop the final line end.
    std::string expected = ExpectedInstructions();
    EXPECT_TRUE(box.text == expected || box.text + "\n" == expected) << box.text;
}

TEST_F(WindowTest, WhosRenderingShowsTheFourStringsAndUnbinds)
{
    CreateWindowOfClientSize(200, 150);
    // Read before the command runs, while the context is still current; afterwards glGetString
    // would have none to ask.
    std::string extensions = (const char*)glGetString(GL_EXTENSIONS);
    std::string vendor = (const char*)glGetString(GL_VENDOR);
    ModalWatcher watcher("Since you asked...", ModalWatcher::kCommandOk);
    SendMessageA(window, WM_COMMAND, IDM_WHOS_RENDERING, 0);
    WatchedWindow box = watcher.Join();
    ASSERT_TRUE(box.found);
    // Found at position 0, so the text has to begin with the vendor line.
    EXPECT_EQ(0u, box.text.find("Vendor:  " + vendor + "\nRenderer:  "));
    EXPECT_NE(std::string::npos, box.text.find("\nExtensions:  " + extensions));
    EXPECT_EQ(nullptr, wglGetCurrentContext()) << "no context is current until the next frame";
    PaintFrame();
    EXPECT_EQ(demo.shell->glContext, wglGetCurrentContext());
}

TEST(RendererInfo, ExtensionStringsLongerThanAnyFixedBufferAreShownWhole)
{
    std::string extensions;
    // Each name carries the length so far, so no two are alike and a lost or repeated piece would
    // show in the comparison.
    while (extensions.size() < 10000)
        extensions += "GL_EXT_some_extension_" + std::to_string(extensions.size()) + " ";
    char* text = FormatRendererInfo("V", "R", "1.1", extensions.c_str());
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("Vendor:  V\nRenderer:  R\nVersion:  1.1\nExtensions:  " + extensions,
              std::string(text));
    // The formatted text belongs to the caller, who releases it with free.
    free(text);
}

TEST_F(WindowTest, AboutBoxOpensFromTheMenuAndEndsWithOk)
{
    CreateWindowOfClientSize(200, 150);
    ModalWatcher watcher("About Quarble App", ModalWatcher::kCommandOk);
    EXPECT_EQ(0, SendMessageA(window, WM_COMMAND, IDM_ABOUT, 0));
    WatchedWindow box = watcher.Join();
    EXPECT_TRUE(box.found);
    EXPECT_EQ("About Quarble App", box.title);
}

TEST_F(WindowTest, AboutBoxEndsWithResultOneHoweverItIsClosed)
{
    CreateWindowOfClientSize(200, 150);
    const ModalWatcher::Action actions[] = {ModalWatcher::kCommandOk, ModalWatcher::kPressEnter,
                                            ModalWatcher::kPressEscape, ModalWatcher::kClose};
    for (ModalWatcher::Action action : actions) {
        ModalWatcher watcher("About Quarble App", action);
        // The dialog is run directly because its result is wanted, which the menu command does not
        // hand back. Each way of closing gets a fresh watcher, joined before the next dialog
        // opens.
        INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), "AboutBox", window,
                                         AboutDlgProc, 0);
        EXPECT_TRUE(watcher.Join().found) << action;
        EXPECT_EQ(1, result) << action;
    }
}

TEST_F(WindowTest, DialogBackgroundAndStaticsAreLightGrey)
{
    CreateWindowOfClientSize(200, 120);
    HDC dc = GetDC(window);
    // The handler is called as a plain function with a DC of the window; its answer to a colour
    // message is the brush itself, returned as a number.
    INT_PTR brush = PaintDialogGray(window, WM_CTLCOLORSTATIC, dc);
    EXPECT_EQ((INT_PTR)GetStockObject(LTGRAY_BRUSH), brush);
    EXPECT_EQ(0xC0C0C0u, GetBkColor(dc));
    SetBkColor(dc, 0);
    EXPECT_EQ((INT_PTR)GetStockObject(LTGRAY_BRUSH), PaintDialogGray(window, WM_CTLCOLORMSGBOX, dc));
    // One past WM_CTLCOLORSTATIC, the last of the colour messages, to show that the range ends
    // there and other messages are left unhandled.
    EXPECT_EQ(0, PaintDialogGray(window, WM_CTLCOLORSTATIC + 1, dc));
    EXPECT_EQ(1, PaintDialogGray(window, WM_ERASEBKGND, dc));
    ReleaseDC(window, dc);
}

TEST_F(WindowTest, ExitCommandDestroysTheWindowAndTheLoopReturnsZero)
{
    CreateWindowOfClientSize(160, 120);
    // Posted, not sent: the message waits in the queue until RunMessageLoop takes it, so the loop
    // sees both the command and the quit that follows.
    PostMessageA(window, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_EQ(0, RunMessageLoop());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(nullptr, wglGetCurrentContext());
}

TEST_F(WindowTest, EscapeAndCloseEndTheLoopWithZero)
{
    CreateWindowOfClientSize(160, 120);
    PostMessageA(window, WM_CHAR, 0x1B, 0);
    EXPECT_EQ(0, RunMessageLoop());
    EXPECT_FALSE(IsWindow(window));

    // A second window and loop in the same process: creation has to work again after a teardown,
    // and a quit message left over from the first loop would end this one before the window is
    // closed.
    CreateWindowOfClientSize(160, 120);
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(0, RunMessageLoop());
    EXPECT_FALSE(IsWindow(window));
}

// A timer procedure is called with the Windows calling convention, which a
// lambda cannot have on 32-bit x86.
VOID CALLBACK PostEscOnce(HWND window, UINT, UINT_PTR id, DWORD)
{
    // A Windows timer repeats until it is killed, so it is stopped here to post a single Esc.
    KillTimer(window, id);
    PostMessageA(window, WM_CHAR, 0x1B, 0);
}

TEST_F(WindowTest, LoopRendersFramesWhileIdle)
{
    CreateWindowOfClientSize(160, 120);
    // A posted Esc arrives after the loop has rendered at least one frame.
    demo.frameCount = 0;
    // For 200 ms the queue holds no Esc, which leaves the loop idle time to draw in. The count was
    // set to 0 after creation, so only frames from then on are counted.
    SetTimer(window, 1, 200, PostEscOnce);
    EXPECT_EQ(0, RunMessageLoop());
    EXPECT_GT(demo.frameCount, 0);
}

RECT WindowRect(HWND window)
{
    // Screen coordinates with the frame included; right and bottom lie one past the last pixel, so
    // differences give the size.
    RECT r;
    GetWindowRect(window, &r);
    return r;
}

TEST_F(WindowTest, SmallStartRestoresToThePresetRectangleThenShrinksAboutItsCentre)
{
    // Parsed before creation, which reads the small-window option. The window is then made by the
    // program's own function, so its handle is passed to the fixture by hand.
    ParseCommandLine("-q");
    ASSERT_EQ(1, CreateMainWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL));
    window = demo.shell->mainWindow;
    PumpMessages();
    // A 256 x 256 client plus the frame on both sides and, in height, the menu, but no caption.
    // With a frame of 4 and a menu of 20 that would be 264 x 284.
    int smallW = 2 * GetSystemMetrics(SM_CXFRAME) + 256;
    int smallH = 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYMENU) + 256;
    RECT r = WindowRect(window);
    EXPECT_EQ(smallW, r.right - r.left);
    EXPECT_EQ(smallH, r.bottom - r.top);

    RunKeyCommand('Q');
    ShowWindowState();  // as the window's key handler does
    EXPECT_EQ(0, demo.smallWindow);
    r = WindowRect(window);
    // The window started small and never had a normal rectangle to go back to, so it gets the
    // preset one: 400 x 300 at 50, 50.
    EXPECT_EQ(50, r.left);
    EXPECT_EQ(50, r.top);
    EXPECT_EQ(400, r.right - r.left);
    EXPECT_EQ(300, r.bottom - r.top);

    RunKeyCommand('q');
    ShowWindowState();  // as the window's key handler does
    EXPECT_EQ(1, demo.smallWindow);
    EXPECT_EQ(50, demo.shell->savedRect.left);
    EXPECT_EQ(450, demo.shell->savedRect.right);
    r = WindowRect(window);
    // The preset rectangle runs from 50 to 450 across and 50 to 350 down, so its centre is 250,
    // 200. Taking off 128, half of the 256 client, puts the corner at 122, 72; the frame and menu
    // are not part of that half.
    EXPECT_EQ(250 - 128, r.left);
    EXPECT_EQ(200 - 128, r.top);
    EXPECT_EQ(smallW, r.right - r.left);
    EXPECT_EQ(smallH, r.bottom - r.top);

    RunKeyCommand('Q');
    ShowWindowState();  // as the window's key handler does
    r = WindowRect(window);
    EXPECT_EQ(50, r.left);
    EXPECT_EQ(350, r.bottom);
}

TEST_F(WindowTest, ShrinkingANormalWindowRemembersItsRectangle)
{
    CreateWindowOfClientSize(500, 400);
    // Given as position and size: 520 x 460 at 100, 60 makes the right edge 620 and the bottom
    // 520, the numbers used below.
    MoveWindow(window, 100, 60, 520, 460, TRUE);
    PumpMessages();
    ToggleSmallWindow(window, 1);
    EXPECT_EQ(100, demo.shell->savedRect.left);
    EXPECT_EQ(60, demo.shell->savedRect.top);
    RECT r = WindowRect(window);
    // The centre is 360, 290, so the small window's corner lands at 232, 162.
    EXPECT_EQ((100 + 620) / 2 - 128, r.left);
    EXPECT_EQ((60 + 520) / 2 - 128, r.top);
    // Going back uses the saved rectangle, so all four edges must return exactly, not just the
    // size.
    ToggleSmallWindow(window, 0);
    r = WindowRect(window);
    EXPECT_EQ(100, r.left);
    EXPECT_EQ(60, r.top);
    EXPECT_EQ(620, r.right);
    EXPECT_EQ(520, r.bottom);
}

}  // namespace
