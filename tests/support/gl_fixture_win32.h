// Test support for the Win32 shell only: the window's handle and a watcher
// for modal windows.
#ifndef QUARBLE_TEST_GL_FIXTURE_WIN32_H
#define QUARBLE_TEST_GL_FIXTURE_WIN32_H

#include <windows.h>

#include <string>

#include "support/gl_fixture.h"

// The main window test with the window's handle at hand, for the tests of
// the Win32 shell itself.
class Win32WindowTest : public MainWindowTest {
protected:
    void CreateWindowOfClientSize(int width, int height, int showCommand = SW_HIDE);
    HWND window = nullptr;
};

// The swap interval as WGL itself reports it for the program's main window,
// or -1 when this WGL cannot say; leaves the program's context current. WGL
// finds the window's interval from the DC its context is current with, so
// a DC of the window is held while asking.
int WglSwapInterval();

// Reads what has arrived in a pipe so far, without waiting for more.
std::string DrainPipe(HANDLE pipe);

// What the watcher found: the window's caption and its message text.
// The first shown top-level window of the process with the class or title
// given (null: any), or null. Test programs run side by side on one
// display: another one's window of the same name is not theirs.
HWND FindShownWindow(DWORD processId, const char* className, const char* title);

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
