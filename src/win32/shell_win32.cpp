// What the portable code asks of the window system, done with Win32 and WGL.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "bench/heap_behaviour.h"
#include "state/demo_state.h"
#include "state/gl_api.h"
#include "state/shell.h"
#include "state/shell_gl.h"
#include "state/shell_window.h"
#include "state/window_facts.h"
#include "validate/bmp_file.h"
#include "win32/gl_binding.h"
#include "win32/main_window.h"
#include "win32/win32_state.h"

ShellState shellState;

void ShellResetState()
{
    shellState = ShellState();
}

#if defined(_WIN64)
const char kShellBuildName[] = "win64";
#else
const char kShellBuildName[] = "win32";
#endif
const char kShellVarAllocatorName[] = "wglAllocateMemoryNV";

// Between BeginPaint and EndPaint.
static PAINTSTRUCT framePaint;

Tick ShellTick()
{
    return GetTickCount();
}

// Under Wine the GL's heap is the Linux C library's, set by the environment
// the Unix side was started with; on Windows itself it is the system's.
const char* ShellHeapBehaviour()
{
    static char text[kHeapTextLength];
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (!ntdll || !GetProcAddress(ntdll, "wine_get_version"))
        return "windows";
    DescribeHeapEnvironment(text, sizeof text);
    return text;
}

void ShellSetCaption(const char* text)
{
    SetWindowTextA(demo.shell->mainWindow, text);
}

// Whether a line for standard output was lost; a program started without
// one loses nothing, since it writes nothing.
static int lostOutput = 0;

// A GUI program has a standard output only when its starter gave it one (a
// console, a pipe, a file). WriteFile keeps no buffer, so nothing is left to
// flush; FlushFileBuffers on a pipe would wait until the reader has taken
// everything, freezing the window meanwhile. For the same reason a pipe is
// switched to not waiting: a starter that reads only at the end gets what
// fitted (the results come first) rather than a frozen window, and the
// status says that lines were lost.
void ShellWriteLine(const char* text)
{
    static HANDLE checkedOut = nullptr;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || GetFileType(out) == FILE_TYPE_UNKNOWN)
        return;
    if (out != checkedOut && GetFileType(out) == FILE_TYPE_PIPE) {
        DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
        SetNamedPipeHandleState(out, &mode, nullptr, nullptr);
    }
    checkedOut = out;
    char line[1024];
    int length = snprintf(line, sizeof line, "%s\n", text);
    if (length >= (int)sizeof line)
        length = (int)sizeof line - 1;
    DWORD written = 0;
    if (length > 0 && (!WriteFile(out, line, (DWORD)length, &written, nullptr) ||
                       written != (DWORD)length))
        lostOutput = 1;
}

int ShellOutputFailed(char* why, int size)
{
    if (!lostOutput)
        return 0;
    snprintf(why, (size_t)size, "lines for standard output could not be written");
    return 1;
}

void ShellBeginFrame()
{
    demo.shell->paintDc = BeginPaint(demo.shell->mainWindow, &framePaint);
    BindContext(demo.shell->paintDc);
}

void ShellEndFrame(int swap)
{
    if (swap)
        SwapBuffers(demo.shell->paintDc);
    else if (IsWindowVisible(demo.shell->mainWindow))
        // Front-buffer work must reach the window, and not pile up unsent in
        // the GL. A window never shown has nowhere to send it: under Wine the
        // flush would hand the frame to an unmapped X window and leave the
        // front buffer black.
        glFlush();
    EndPaint(demo.shell->mainWindow, &framePaint);
    demo.shell->paintDc = nullptr;
}

// The font is the one selected into the device context the context is bound
// to: the system font of the window's DC.
int ShellMakeFontLists(unsigned int firstList)
{
    HDC dc = wglGetCurrentDC();
    wglUseFontBitmapsA(dc, 0, 256, firstList);
    INT width = 0;
    return GetCharWidth32A(dc, ' ', ' ', &width) ? width : 0;
}

ShellProc ShellGetProcAddress(const char* name)
{
    // PROC is declared with no parameters; the entry points have their own.
    return reinterpret_cast<ShellProc>(wglGetProcAddress(name));
}

int ShellBindContext()
{
    if (!demo.shell->mainWindow || !demo.shell->glContext)
        return 0;
    demo.shell->boundDc = GetDC(demo.shell->mainWindow);
    BindContext(demo.shell->boundDc);
    return 1;
}

void ShellUnbindContext()
{
    if (!demo.shell->boundDc)
        return;
    UnbindContext(demo.shell->boundDc);
    ReleaseDC(demo.shell->mainWindow, demo.shell->boundDc);
    demo.shell->boundDc = nullptr;
}

int ShellContextIsCurrent()
{
    return demo.shell->glContext && wglGetCurrentContext() == demo.shell->glContext;
}

void ShellQuit()
{
    DestroyWindow(demo.shell->mainWindow);
}

void ShellSetSmallWindow(int makeSmall)
{
    ToggleSmallWindow(demo.shell->mainWindow, makeSmall);
}

// With a real driver, pixels of the window that another window covers, or
// that lie off the screen, belong to no one and may not hold what the GL
// drew there (pixel ownership): the clip box of the window's device
// context shows what of the client area is visible.
static int ClientAreaVisible(const RECT& client)
{
    HWND window = demo.shell->mainWindow;
    if (!IsWindowVisible(window) || IsIconic(window))
        return 0;
    HDC dc = GetDC(window);
    RECT box = {};
    int region = GetClipBox(dc, &box);
    ReleaseDC(window, dc);
    return region == SIMPLEREGION && box.left <= client.left && box.top <= client.top &&
           box.right >= client.right && box.bottom >= client.bottom;
}

int ShellCheckSurface(int width, int height, char* text, int size)
{
    RECT client = {};
    GetClientRect(demo.shell->mainWindow, &client);
    int clientWidth = client.right - client.left;
    int clientHeight = client.bottom - client.top;
    int fits = clientWidth >= width && clientHeight >= height;
    int visible = ClientAreaVisible(client);
    snprintf(text, (size_t)size, "window %dx%d%s", clientWidth, clientHeight,
             !fits      ? ", too small for the check scenes"
             : visible ? ", fully visible"
                       : ", NOT fully visible: a driver may leave covered pixels undrawn; keep the"
                         " window in front and on the screen, and check again");
    return fits ? visible : -1;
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
