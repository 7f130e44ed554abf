/*
 * Makes the main window, switches it between its normal and small sizes, and runs the loop that
 * alternates messages with frames. The class must be registered before CreateMainWindow runs, and
 * the handle it keeps in demo.shell is what the shell's paint and caption calls work on. The loop
 * gives waiting messages precedence over drawing and ends when WM_QUIT arrives.
 */
#include "win32/main_window.h"

#include "bench/frame_advance.h"
#include "render/frame.h"
#include "resource.h"
#include "state/demo_state.h"
#include "win32/window_proc.h"
#include "state/shell_window.h"
#include "win32/win32_state.h"

// The small window's top-left corner is this far up and left of the old centre.
static const int kSmallHalfEdge = kSmallClientEdge / 2;

static int SmallWindowWidth()
{
    return 2 * GetSystemMetrics(SM_CXFRAME) + kSmallClientEdge;
}

// The menu bar is counted once and the caption not at all: WM_SIZE reports
// the real client size, so nothing needs it to be exactly 256 square.
static int SmallWindowHeight()
{
    return 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYMENU) + kSmallClientEdge;
}

WORD RegisterMainClass(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_QUARBLE));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    // With no brush Windows does not fill the client area, so nothing is painted over what GL drew
    // there.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = kClassName;
    windowClass.lpszClassName = kClassName;
    return (WORD)(RegisterClassA(&windowClass) & 0xFFFF);
}

int CreateMainWindow(HINSTANCE instance, int showCommand)
{
    int width = CW_USEDEFAULT;
    int height = 0;
    demo.shownSmall = demo.smallWindow;
    if (demo.smallWindow) {
        // A window that starts small has no earlier rectangle, so a preset one is stored for
        // ToggleSmallWindow to restore.
        demo.shell->savedRect = {kPresetRestoreX, kPresetRestoreY,
                                kPresetRestoreX + kPresetRestoreWidth,
                                kPresetRestoreY + kPresetRestoreHeight};
        width = SmallWindowWidth();
        height = SmallWindowHeight();
    }
    demo.shell->appInstance = instance;
    // WM_CREATE is handled inside this call, while demo.shell->mainWindow is not yet set, so
    // OnCreate has to work with the handle it is passed.
    HWND window = CreateWindowExA(0, kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, 0, width, height, nullptr, nullptr,
                                  instance, nullptr);
    if (!window)
        return 0;
    // Stored before UpdateWindow, which sends WM_PAINT straight away: ShellBeginFrame calls
    // BeginPaint on this handle.
    demo.shell->mainWindow = window;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    return 1;
}

void ToggleSmallWindow(HWND window, int makeSmall)
{
    if (makeSmall) {
        RECT r;
        GetWindowRect(window, &r);
        // Each shrink overwrites savedRect, so shrinking a window that is already small would lose
        // the normal size. A window spanning 100 to 740 across has its centre at 420, from which
        // half the small edge is taken to get the new left side.
        demo.shell->savedRect = {r.left, r.top, r.right, r.bottom};
        int centerX = (r.left + r.right) / 2;
        int centerY = (r.top + r.bottom) / 2;
        MoveWindow(window, centerX - kSmallHalfEdge, centerY - kSmallHalfEdge,
                   SmallWindowWidth(), SmallWindowHeight(), TRUE);
    } else {
        const ShellRect& r = demo.shell->savedRect;
        MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

int RunMessageLoop()
{
    MSG msg = {};
    for (;;) {
        // PM_NOREMOVE leaves a found message queued for GetMessageA below. When not animating, the
        // peek is skipped and GetMessageA sleeps until something arrives, so an idle window uses
        // no processor time.
        if (demo.settings.animate && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            AdvanceFrame();
            ShowWindowState();
            PaintFrame();
            continue;
        }
        if (GetMessageA(&msg, nullptr, 0, 0) == 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}
