#include "support/gl_fixture.h"

#include "app/main_window.h"
#include "state/demo_state.h"
#include "state/tick_source.h"

Tick FakeClock::now = 0;

void UseFakeClock(Tick start)
{
    FakeClock::now = start;
    SetTickSource(&FakeClock::Now);
}

void UseRealClock()
{
    SetTickSource(nullptr);
}

int PumpMessages()
{
    MSG msg;
    int quitCode = -1;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quitCode = (int)msg.wParam;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return quitCode;
}

void SetClientSize(HWND window, int width, int height)
{
    RECT client, outer;
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    int extraW = (outer.right - outer.left) - client.right;
    int extraH = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window, nullptr, 0, 0, width + extraW, height + extraH,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
}

void MainWindowTest::SetUp()
{
    ResetDemoState();
    UseRealClock();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    UnregisterClassA(kClassName, instance);
    ASSERT_NE(0, RegisterMainClass(instance));
}

void MainWindowTest::CreateWindowOfClientSize(int width, int height, int showCommand)
{
    ASSERT_EQ(1, CreateMainWindow(GetModuleHandleA(nullptr), showCommand));
    window = demo.shell.mainWindow;
    SetClientSize(window, width, height);
    ASSERT_EQ(width, demo.clientWidth);
    ASSERT_EQ(height, demo.clientHeight);
}

void MainWindowTest::TearDown()
{
    if (window && IsWindow(window))
        DestroyWindow(window);
    PumpMessages();
    UseRealClock();
    UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
}

unsigned ReadPixel(int x, int y, GLenum buffer)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadBuffer(buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0] | rgba[1] << 8 | rgba[2] << 16;
}

bool ColorNear(unsigned a, unsigned b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int ca = (a >> shift) & 0xFF;
        int cb = (b >> shift) & 0xFF;
        if (ca - cb > tolerance || cb - ca > tolerance)
            return false;
    }
    return true;
}

ModalWatcher::ModalWatcher(const char* title, Action action) : title_(title), action_(action)
{
    thread_ = CreateThread(nullptr, 0, &ModalWatcher::Run, this, 0, nullptr);
}

ModalWatcher::~ModalWatcher()
{
    Join();
}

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

DWORD WINAPI ModalWatcher::Run(LPVOID param)
{
    ModalWatcher* self = (ModalWatcher*)param;
    HWND box = nullptr;
    for (int i = 0; i < 1000 && !box; ++i) {
        box = FindWindowA(nullptr, self->title_.c_str());
        if (!box || !IsWindowVisible(box)) {
            box = nullptr;
            Sleep(10);
        }
    }
    if (!box)
        return 0;
    Sleep(50);  // let the dialog finish its initialisation
    char title[256] = "";
    GetWindowTextA(box, title, sizeof title);
    self->result_.found = true;
    self->result_.title = title;
    self->result_.text = DialogText(box);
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
