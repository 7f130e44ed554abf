/*
 * Handles the main window's messages and ties the GL context's life to the window's. WM_CREATE
 * chooses the pixel format, creates the context and sets up GL; WM_DESTROY deletes the context and
 * posts the quit message that ends RunMessageLoop. In between, messages are passed on to painting,
 * key commands, the menu and the palette. The context is shared through demo.shell, and the client
 * size through demo.
 */
#include "win32/window_proc.h"

#include <cstdio>
#include <cstdlib>
#include <GL/gl.h>

#include "bench/benchmark.h"
#include "input/instructions.h"
#include "input/keyboard.h"
#include "render/frame.h"
#include "render/gl_setup.h"
#include "render/renderer_info.h"
#include "resource.h"
#include "state/demo_state.h"
#include "win32/about_box.h"
#include "win32/gl_binding.h"
#include "state/shell_window.h"
#include "win32/pixel_format.h"
#include "win32/win32_state.h"

static const int kMessageBufferSize = 2048;

// Answering WM_CREATE with -1 makes CreateWindowExA destroy the window and return null, so
// CreateMainWindow reports failure.
static LRESULT FailCreate(HWND window, HDC dc)
{
    ReleaseDC(window, dc);
    return -1;
}

static void ReportContextFailure(HWND window)
{
    // Fetched before the first message box, whose own calls could replace the error code.
    DWORD error = GetLastError();
    char text[kMessageBufferSize];
    MessageBoxA(window, "wglCreateContext() failed", "Oops", MB_OK | MB_ICONEXCLAMATION);
    snprintf(text, sizeof text, "error #%d", (int)error);
    MessageBoxA(window, text, "!!!", MB_OK | MB_ICONEXCLAMATION);
}

// The order is fixed: a context can be created only on a device context whose pixel format is set,
// and GL calls need that context current. The format belongs to the window, so it outlasts the
// ReleaseDC at the end.
LRESULT OnCreate(HWND window)
{
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR request;
    FillPixelFormatRequest(&request);
    int format = ChoosePixelFormat(dc, &request);
    if (format == 0) {
        MessageBoxA(window, "ChoosePixelFormat() failed", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return FailCreate(window, dc);
    }
    if (!SetPixelFormat(dc, format, &request)) {
        MessageBoxA(window, "SetPixelFormat() failed", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return FailCreate(window, dc);
    }
    demo.shell->glContext = wglCreateContext(dc);
    if (!demo.shell->glContext) {
        ReportContextFailure(window);
        return FailCreate(window, dc);
    }
    BindContext(dc);
    SetUpGl();
    ReleaseDC(window, dc);
    return 0;
}

static void OnDestroy()
{
    EndBenchmarkAtExit();
    // The context is released from the thread before it is deleted.
    if (wglGetCurrentDC() || wglGetCurrentContext())
        wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(demo.shell->glContext);
    // The GL owned the string, and it went with the context.
    demo.extensionsString = nullptr;
    // Makes GetMessageA return 0, so RunMessageLoop ends with exit code 0.
    PostQuitMessage(0);
}

// Minimizing leaves the last client size in place instead of storing zeros. The size comes packed
// in lParam: 0x01000200 gives width 512 from the low word and height 256 from the high one.
static void OnSize(WPARAM sizeType, LPARAM lParam)
{
    if (sizeType == SIZE_RESTORED || sizeType == SIZE_MAXIMIZED) {
        demo.clientWidth = LOWORD(lParam);
        demo.clientHeight = HIWORD(lParam);
    } else if (sizeType == SIZE_MINIMIZED) {
        Beep(1000, 50);
    }
}

static void ShowRendererInfo(HWND window)
{
    HDC dc = GetDC(window);
    BindContext(dc);
    // The text belongs to this function, which frees it once the box is closed; null is shown as
    // an empty message.
    char* text = CurrentRendererInfo();
    MessageBoxA(window, text ? text : "", "Since you asked...", MB_OK);
    free(text);
    UnbindContext(dc);
    ReleaseDC(window, dc);
}

static LRESULT OnCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDM_ABOUT:
        DialogBoxParamA(demo.shell->appInstance, "AboutBox", window, AboutDlgProc, 0);
        return 0;
    case IDM_EXIT:
        // Sends WM_DESTROY before returning, so the menu's exit takes the same path through
        // OnDestroy as closing the window.
        DestroyWindow(window);
        return 0;
    case IDM_INSTRUCTIONS:
        MessageBoxA(window, kInstructionsText, "Since you asked...", MB_OK);
        return 0;
    case IDM_WHOS_RENDERING:
        ShowRendererInfo(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// RealizePalette returns how many entries were remapped; the window is repainted only if some
// were, and the count is the answer to the message.
static LRESULT OnQueryNewPalette(HWND window)
{
    HDC dc = GetDC(window);
    UINT realized = RealizePalette(dc);
    ReleaseDC(window, dc);
    if (realized != 0)
        InvalidateRect(window, nullptr, TRUE);
    return realized;
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(window);
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SIZE:
        OnSize(wParam, lParam);
        return 0;
    case WM_PAINT:
        PaintFrame();
        return 0;
    // The background is left unerased, which avoids a flash between the old picture and the next.
    case WM_ERASEBKGND:
    case WM_ACTIVATEAPP:
    case WM_ICONERASEBKGND:
        return 0;
    case WM_CHAR:
        RunKeyCommand((unsigned int)wParam);
        ShowWindowState();
        return 0;
    case WM_COMMAND:
        return OnCommand(window, message, wParam, lParam);
    case WM_PALETTECHANGED:
        // This window's own RealizePalette can cause the message; answering it by realizing again
        // could go on without end.
        if ((HWND)wParam == window)
            return 0;
        return OnQueryNewPalette(window);
    case WM_QUERYNEWPALETTE:
        return OnQueryNewPalette(window);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
