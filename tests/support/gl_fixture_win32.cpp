// The test support on the Win32 shell: its window class and main window,
// the message queue, WGL and the process heaps.
#include "support/gl_fixture_win32.h"

#include <cstring>

#include "state/demo_state.h"
#include "win32/main_window.h"
#include "state/shell_window.h"
#include "win32/win32_state.h"

// ---------------------------------------------------------------- The window

int PumpMessages()
{
    MSG msg;
    int quitCode = -1;
    // An empty queue ends the loop instead of blocking it, so this can be called when nothing is
    // waiting. The null window filter also takes thread messages, such as those of timers without
    // a window.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE has taken the quit message off the queue, so a message loop run later does not
        // see it; the return value is the one trace of it.
        if (msg.message == WM_QUIT) {
            quitCode = (int)msg.wParam;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return quitCode;
}

// SetWindowPos takes the outer size, so the frame's share is measured and added. With an outer
// size of 116 x 138 around a 100 x 100 client area, asking for 640 x 480 sets 656 x 518. A client
// rectangle starts at 0, 0, hence its right and bottom are its size.
void SetClientSize(int width, int height)
{
    HWND window = demo.shell->mainWindow;
    RECT client, outer;
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    int extraW = (outer.right - outer.left) - client.right;
    int extraH = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window, nullptr, 0, 0, width + extraW, height + extraH,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
}

// The window itself keeps its size; the message goes straight to its procedure and has been
// handled on return. Width travels in the low 16 bits and height in the high ones: 640 x 480
// becomes 0x01E00280.
void ReportClientSize(int width, int height)
{
    SendMessageA(demo.shell->mainWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

void MainWindowTest::SetUp()
{
    ResetDemoState();
    UseRealClock();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // Clears a class a previous test may have left behind, since a name can't be registered twice.
    // Failure just means there was none, so the result is ignored.
    UnregisterClassA(kClassName, instance);
    ASSERT_NE(0, RegisterMainClass(instance));
}

void MainWindowTest::CreateWindowOfClientSize(int width, int height, bool shown)
{
    ASSERT_EQ(1, CreateMainWindow(GetModuleHandleA(nullptr), shown ? SW_SHOWNORMAL : SW_HIDE));
    SetClientSize(width, height);
    // The record must have learned the size from the window's messages. A failed assertion leaves
    // this function but not the test that called it.
    ASSERT_EQ(width, demo.clientWidth);
    ASSERT_EQ(height, demo.clientHeight);
}

void MainWindowTest::DestroyMainWindowNow()
{
    DestroyWindow(demo.shell->mainWindow);
    PumpMessages();
}

void MainWindowTest::TearDown()
{
    // A test may have destroyed the window already or never made one, so both a null and a stale
    // handle are passed over.
    if (demo.shell->mainWindow && IsWindow(demo.shell->mainWindow))
        DestroyWindow(demo.shell->mainWindow);
    // Takes out any leftover WM_QUIT, which would otherwise end the next test's message loop at
    // once.
    PumpMessages();
    UseRealClock();
    // Has to follow the window's destruction: a class with a window still open can't be
    // unregistered.
    UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
}

// Every command other than SW_HIDE ends up as SW_SHOWNORMAL, because the base method takes just
// shown or hidden.
void Win32WindowTest::CreateWindowOfClientSize(int width, int height, int showCommand)
{
    MainWindowTest::CreateWindowOfClientSize(width, height, showCommand != SW_HIDE);
    window = demo.shell->mainWindow;
}

bool MainWindowIsOpen()
{
    return demo.shell->mainWindow && IsWindow(demo.shell->mainWindow);
}

// What the window shows once the shell has shown the record, as its loop
// does after each frame step.
std::string Caption()
{
    ShowWindowState();
    char text[128] = "";
    GetWindowTextA(demo.shell->mainWindow, text, sizeof text);
    return text;
}

void Press(unsigned int code)
{
    SendMessageA(demo.shell->mainWindow, WM_CHAR, (WPARAM)code, 0);
}

// Ends the message loop from a timer, after it has had time to render.
static void CALLBACK PressEscapeLater(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Timers repeat until killed, so this one goes first and a single Esc is posted.
    KillTimer(nullptr, timer);
    PostMessageA(demo.shell->mainWindow, WM_CHAR, 0x1B, 0);
}

int RunMainLoopWithEscapeAfter(unsigned int delayMs)
{
    // Without a window the system ignores the id 0 and picks its own, which the callback receives.
    // The callback runs when the loop dispatches the timer message.
    SetTimer(nullptr, 0, delayMs, PressEscapeLater);
    return RunMessageLoop();
}

// ---------------------------------------------------------------- Contexts

const void* CurrentGlContext()
{
    return wglGetCurrentContext();
}

const void* ProgramGlContext()
{
    return demo.shell->glContext;
}

void MakeProgramContextCurrent()
{
    HDC dc = GetDC(demo.shell->mainWindow);
    wglMakeCurrent(dc, demo.shell->glContext);
    ReleaseDC(demo.shell->mainWindow, dc);
}

void MakeNoContextCurrent()
{
    wglMakeCurrent(nullptr, nullptr);
}

// ---------------------------------------------------------------- Memory

// What malloc, new and Wine's own Win32 allocations hold, on every heap of
// the process.
size_t HeapBytesInUse()
{
    HANDLE heaps[256];
    DWORD count = GetProcessHeaps(256, heaps);
    size_t total = 0;
    for (DWORD i = 0; i < count && i < 256; ++i) {
        // The lock keeps other threads from changing the heap during the walk; a heap that refuses
        // it is left out of the total.
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry;
        // A zeroed entry tells HeapWalk to start at the heap's first element; after that each call
        // goes on from the entry it filled.
        memset(&entry, 0, sizeof entry);
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                total += entry.cbData;
        }
        HeapUnlock(heaps[i]);
    }
    return total;
}

// ---------------------------------------------------------------- Font

// The shell's font is the system font of the window's DC.
void MakeWindowSystemFontLists(GLuint firstList)
{
    HDC dc = GetDC(demo.shell->mainWindow);
    wglUseFontBitmapsA(dc, 0, 256, firstList);
    ReleaseDC(demo.shell->mainWindow, dc);
}

int FontSpaceWidth()
{
    HDC dc = GetDC(demo.shell->mainWindow);
    INT width = 0;
    if (!GetCharWidth32A(dc, ' ', ' ', &width))
        width = 0;
    ReleaseDC(demo.shell->mainWindow, dc);
    return width;
}

// Glyphs of the system font reach about 11 rows above the baseline and 3 below.
int GlyphAscent()
{
    return 11;
}

int GlyphDescent()
{
    return 3;
}

// ---------------------------------------------------------------- Standard output

StandardOutputCapture::StandardOutputCapture(unsigned pipeBytes)
{
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, nullptr, pipeBytes))
        return;
    readEnd_ = read;
    writeEnd_ = write;
    // Has to be read before the next line replaces it, as the destructor puts it back.
    saved_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, write);
    ok_ = true;
}

// Restores the old handle before closing the pipe, so that standard output does not name a closed
// handle. This also undoes Remove().
StandardOutputCapture::~StandardOutputCapture()
{
    if (!ok_)
        return;
    SetStdHandle(STD_OUTPUT_HANDLE, (HANDLE)saved_);
    CloseHandle((HANDLE)writeEnd_);
    CloseHandle((HANDLE)readEnd_);
}

// Looks before each read, because ReadFile on an empty pipe would wait while the write end is
// open. 1200 waiting bytes arrive as 512, 512 and 176; a null pipe gives "".
std::string DrainPipe(HANDLE pipe)
{
    std::string text;
    DWORD available = 0;
    while (pipe && PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        char buffer[512];
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) || got == 0)
            break;
        text.append(buffer, got);
    }
    return text;
}

std::string StandardOutputCapture::Drain()
{
    return DrainPipe((HANDLE)readEnd_);
}

void StandardOutputCapture::Remove()
{
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
}

// ---------------------------------------------------------------- Modal windows

ModalWatcher::ModalWatcher(const char* title, Action action) : title_(title), action_(action)
{
    // Started in the body, when all members are built, since the thread reads them through this
    // pointer. The object must stay where it is until Join().
    thread_ = CreateThread(nullptr, 0, &ModalWatcher::Run, this, 0, nullptr);
}

ModalWatcher::~ModalWatcher()
{
    Join();
}

// The search for the window gives up after about 10 seconds of sleeping, within the 20 allowed
// here. A second call finds no thread and returns the same result.
WatchedWindow ModalWatcher::Join()
{
    if (thread_) {
        WaitForSingleObject(thread_, 20000);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return result_;
}

// The message text of a message box is its static control 0xFFFF.
static std::string DialogText(HWND box)
{
    char text[8192] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    return text;
}

struct ShownWindowSearch {
    DWORD processId;
    const char* className;
    const char* title;
    HWND found;
};

// TRUE moves on to the next top-level window, FALSE stops at the first match. A null class name or
// title matches anything; otherwise the comparison is exact, case included.
static BOOL CALLBACK MatchShownWindow(HWND window, LPARAM param)
{
    ShownWindowSearch* search = (ShownWindowSearch*)param;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window))
        return TRUE;
    char text[256] = "";
    if (search->className) {
        GetClassNameA(window, text, sizeof text);
        if (strcmp(text, search->className) != 0)
            return TRUE;
    }
    if (search->title) {
        GetWindowTextA(window, text, sizeof text);
        if (strcmp(text, search->title) != 0)
            return TRUE;
    }
    search->found = window;
    return FALSE;
}

HWND FindShownWindow(DWORD processId, const char* className, const char* title)
{
    ShownWindowSearch search = {processId, className, title, nullptr};
    // EnumWindows also returns FALSE when the callback stops it, so the outcome is read from
    // found.
    EnumWindows(MatchShownWindow, (LPARAM)&search);
    return search.found;
}

// Runs beside the thread that the modal window holds up. If no window with the title appears, the
// result stays as it was built.
DWORD WINAPI ModalWatcher::Run(LPVOID param)
{
    ModalWatcher* self = (ModalWatcher*)param;
    HWND box = nullptr;
    for (int i = 0; i < 1000 && !box; ++i) {
        box = FindShownWindow(GetCurrentProcessId(), nullptr, self->title_.c_str());
        if (!box)
            Sleep(10);
    }
    if (!box)
        return 0;
    Sleep(50);  // let the dialog finish its initialisation
    char title[256] = "";
    GetWindowTextA(box, title, sizeof title);
    // Title and text are taken before the action, which may close the window.
    self->result_.found = true;
    self->result_.title = title;
    self->result_.text = DialogText(box);
    // Keys are posted, not sent, so that they pass through the dialog's own message loop, which
    // turns Enter and Esc into button presses.
    switch (self->action_) {
    case kPressEnter:
        PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageA(box, WM_KEYUP, VK_RETURN, 0);
        break;
    case kPressEscape:
        PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageA(box, WM_KEYUP, VK_ESCAPE, 0);
        break;
    case kCommandOk:
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        break;
    case kCommandCancel:
        PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        break;
    case kClose:
        PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
    return 0;
}

int WglSwapInterval()
{
    HDC dc = GetDC(demo.shell->mainWindow);
    // wglGetProcAddress needs a current context. Whatever was current before, the program's
    // context is current on return; -1 means the extension function was not found.
    wglMakeCurrent(dc, demo.shell->glContext);
    typedef int(WINAPI * GetSwapIntervalProc)();
    GetSwapIntervalProc get =
        reinterpret_cast<GetSwapIntervalProc>(  // through the type of no parameters
            reinterpret_cast<void (*)()>(wglGetProcAddress("wglGetSwapIntervalEXT")));
    int interval = get ? get() : -1;
    wglMakeCurrent(nullptr, nullptr);
    ReleaseDC(demo.shell->mainWindow, dc);
    MakeProgramContextCurrent();
    return interval;
}
