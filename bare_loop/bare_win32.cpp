// The bare drawing loop's Windows part: its window, context, clock, message
// pump and swap (bare_loop.cpp draws and times).
#include <windows.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "bare_loop.h"
#include "bare_usage.h"
#include "bare_window.h"
#include "render/gl_setup.h"
#include "state/demo_state.h"
#include "state/window_facts.h"
#include "win32/pixel_format.h"
#include "win32/win32_state.h"

const char kBareClassName[] = "QuarbleBare";
const char kBareTitle[] = "Quarble bare loop";

static HWND bareWindow = nullptr;      // the one window
static HDC bareDc = nullptr;           // its own device context, held for the run
static HGLRC bareContext = nullptr;    // current from creation to exit
static int quitting = 0;               // 1 once WM_QUIT came
static LARGE_INTEGER frequency = {};   // performance counter ticks per second

double BareSeconds()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)frequency.QuadPart;
}

double BareThreadCpuMs()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0.0;
    ULARGE_INTEGER k, u;
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    const double kFileTimeUnitsPerMs = 10000.0;  // FILETIME counts 100 ns units
    return (double)(k.QuadPart + u.QuadPart) / kFileTimeUnitsPerMs;
}

// A window that is not pumped stops answering: one pass per frame.
int BarePumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quitting = 1;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return !quitting;
}

void BareMessageCheck()
{
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

void BareSwapBuffers()
{
    SwapBuffers(bareDc);
}

void BareRestoreContext()
{
    if (wglGetCurrentDC() != bareDc || wglGetCurrentContext() != bareContext)
        wglMakeCurrent(bareDc, bareContext);
}

void BareAttachProgram()
{
    demo.shell->mainWindow = bareWindow;
    demo.shell->glContext = bareContext;
}

static LRESULT CALLBACK BareWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        // Frames are drawn by the loop; a paint request only needs validating.
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_CHAR:
        if (wParam == VK_ESCAPE)
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The program's small window ("-q"): same style, menu and outer size. The
// class has its own device context, so that the program's BeginPaint hands
// the program's frames the same one the bare loop draws with, as it does in
// the program, where nothing else holds one: otherwise every switch between
// the two would bind the context anew, a cost the program never has.
static int CreateBareWindow(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = BareWndProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    // The program's menu: the same menu bar leaves the same client area.
    windowClass.lpszMenuName = kClassName;
    windowClass.lpszClassName = kBareClassName;
    if (!RegisterClassA(&windowClass))
        return 0;
    int width = 2 * GetSystemMetrics(SM_CXFRAME) + kSmallClientEdge;
    int height = 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYMENU) + kSmallClientEdge;
    bareWindow = CreateWindowExA(0, kBareClassName, kBareTitle, WS_OVERLAPPEDWINDOW,
                                 CW_USEDEFAULT, 0, width, height, nullptr, nullptr, instance,
                                 nullptr);
    return bareWindow != nullptr;
}

// The program's pixel format request, so that colour and depth buffers
// match, and then the program's GL set-up, as natively, where the window is
// the program's own: its frame code finds its lists, layout and font here.
static int CreateContext()
{
    PIXELFORMATDESCRIPTOR request;
    FillPixelFormatRequest(&request);
    bareDc = GetDC(bareWindow);
    int format = ChoosePixelFormat(bareDc, &request);
    if (format == 0 || !SetPixelFormat(bareDc, format, &request))
        return 0;
    bareContext = wglCreateContext(bareDc);
    if (!bareContext)
        return 0;
    if (!wglMakeCurrent(bareDc, bareContext))
        return 0;
    SetUpGl();
    return 1;
}

static void Shutdown()
{
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(bareContext);
    ReleaseDC(bareWindow, bareDc);
    if (!quitting)
        DestroyWindow(bareWindow);
}

// The word of the command line that starts at or after text; returns where
// the next one may start.
static const char* TakeWord(const char* text, char* word, int size)
{
    word[0] = '\0';
    if (!text)
        return text;
    while (*text == ' ' || *text == '\t')
        ++text;
    int n = 0;
    while (text[n] && text[n] != ' ' && text[n] != '\t')
        ++n;
    int kept = n < size - 1 ? n : size - 1;
    memcpy(word, text, (size_t)kept);
    word[kept] = '\0';
    return text + n;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand)
{
    char mode[32];
    char words[3][48];
    const char* wordList[3] = {words[0], words[1], words[2]};
    const char* rest = TakeWord(commandLine, mode, sizeof mode);
    int answered = AnswerBareArguments(mode);
    if (answered >= 0)
        return answered;
    int wordCount = 0;
    for (int i = 0; i < 3; ++i) {
        rest = TakeWord(rest, words[i], sizeof words[i]);
        if (words[i][0])
            wordCount = i + 1;
    }
    QueryPerformanceFrequency(&frequency);
    if (!CreateBareWindow(instance) || !CreateContext()) {
        printf("error: no window or GL context\n");
        return 1;
    }
    ShowWindow(bareWindow, showCommand);
    UpdateWindow(bareWindow);
    RECT client;
    GetClientRect(bareWindow, &client);
    int result = RunBareLoop(mode, wordList, wordCount, (int)(client.right - client.left),
                             (int)(client.bottom - client.top));
    Shutdown();
    return result;
}
