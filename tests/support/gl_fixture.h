// Shared test support: the real main window with its GL context, message
// pumping, a controllable clock, and a watcher for modal windows.
#ifndef QUARBLE_TEST_GL_FIXTURE_H
#define QUARBLE_TEST_GL_FIXTURE_H

#include <windows.h>
#include <GL/gl.h>

#include "state/shell.h"

#include <string>

#include <gtest/gtest.h>

// Creates the main window as the program does (WM_CREATE sets up GL) and
// destroys it afterwards. Hidden by default: GL draws and reads back the same
// there, and Wine waits two seconds for a shown window to go away when the
// display has no window manager.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void CreateWindowOfClientSize(int width, int height, int showCommand = SW_HIDE);
    HWND window = nullptr;
};

// Dispatches every waiting message; returns the WM_QUIT code seen, or -1.
int PumpMessages();

// Resizes window so that its client area is width x height.
void SetClientSize(HWND window, int width, int height);

// A clock the tests move by hand.
struct FakeClock {
    static Tick now;
    static Tick Now() { return now; }
};
void UseFakeClock(Tick start);
void UseRealClock();

// Reads one pixel of the back (or front) buffer as 0xBBGGRR.
unsigned ReadPixel(int x, int y, GLenum buffer = GL_BACK);

// Whether two 0xBBGGRR colours differ by at most tolerance in every channel
// (dithering may move a clear colour's channel by one step).
bool ColorNear(unsigned a, unsigned b, int tolerance = 1);

// The fog colour (0.3, 0.6, 0.8) as the framebuffer holds it.
const unsigned kFogPixel = 0xCC994Du;

// What the watcher found: the window's caption and its message text.
struct WatchedWindow {
    bool found = false;
    std::string title;
    std::string text;
};

// Watches from another thread for a top-level window titled title, reads it,
// then sends it the key or command given; call Join() after the modal call.
class ModalWatcher {
public:
    enum Action { kPressEnter, kPressEscape, kCommandOk, kCommandCancel, kClose };
    ModalWatcher(const char* title, Action action);
    ~ModalWatcher();
    WatchedWindow Join();

private:
    static DWORD WINAPI Run(LPVOID self);
    std::string title_;
    Action action_;
    WatchedWindow result_;
    HANDLE thread_ = nullptr;
};

#endif
