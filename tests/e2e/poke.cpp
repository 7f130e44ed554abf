// poke: what a user's other tools could do to the program's window from
// outside its process: read its caption and place, minimize, restore, size.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static HWND FindMain()
{
    return FindWindowA("Quarble", nullptr);
}

static int PrintPlace(HWND window)
{
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    printf("%ld %ld %ld %ld %ld %ld %d\n", outer.left, outer.top, outer.right - outer.left,
           outer.bottom - outer.top, client.right, client.bottom, IsIconic(window) ? 1 : 0);
    return 0;
}

static int SetClient(HWND window, int width, int height)
{
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    int extraW = (outer.right - outer.left) - client.right;
    int extraH = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window, nullptr, 0, 0, width + extraW, height + extraH,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    HWND window = FindMain();
    if (!window)
        return 3;
    const char* command = argv[1];
    if (strcmp(command, "caption") == 0) {
        char text[256] = "";
        GetWindowTextA(window, text, sizeof text);
        printf("%s\n", text);
        return 0;
    }
    if (strcmp(command, "place") == 0)
        return PrintPlace(window);
    if (strcmp(command, "minimize") == 0)
        return ShowWindow(window, SW_MINIMIZE), 0;
    if (strcmp(command, "restore") == 0)
        return ShowWindow(window, SW_RESTORE), 0;
    if (strcmp(command, "client") == 0 && argc == 4)
        return SetClient(window, atoi(argv[2]), atoi(argv[3]));
    return 2;
}
