// plain_window: the smallest Win32 program with a window and a GetMessage
// loop (the program's own loop with the animation stopped), to hold the
// program's keyboard behaviour under Wine against: each character it is
// sent shows as its caption ("key X"), and Esc ends it with status 0.
#include <windows.h>

#include <cstdio>

static LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHAR:
        if (wParam == 27) {
            DestroyWindow(window);
        } else {
            char text[32];
            snprintf(text, sizeof text, "key %c", (char)wParam);
            SetWindowTextA(window, text);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = "QuarblePlain";
    if (!RegisterClassA(&windowClass))
        return 2;
    HWND window = CreateWindowExA(0, "QuarblePlain", "plain", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  0, 256, 256, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 3;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG msg = {};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}
