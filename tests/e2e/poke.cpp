// poke: what a user's other tools could do to the program's window from
// outside its process: read its caption and place, minimize, restore, size,
// ask whether it answers, and list the memory its process has committed on
// the Windows side.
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

// Every committed region of the window's process, one "start-end" line each
// in hexadecimal (end exclusive). This is the Windows side's own account of
// its memory: what the GL's Unix libraries map for themselves is never a
// committed view, wherever in the address space it lands.
static int PrintCommittedRegions(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (!process)
        return 4;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const char* address = static_cast<const char*>(system.lpMinimumApplicationAddress);
    const char* last = static_cast<const char*>(system.lpMaximumApplicationAddress);
    MEMORY_BASIC_INFORMATION region;
    while (address <= last && VirtualQueryEx(process, address, &region, sizeof region) == sizeof region) {
        const char* start = static_cast<const char*>(region.BaseAddress);
        const char* end = start + region.RegionSize;
        if (region.State == MEM_COMMIT)
            printf("%llx-%llx\n", (unsigned long long)(ULONG_PTR)start, (unsigned long long)(ULONG_PTR)end);
        if (end <= address)
            break;
        address = end;
    }
    CloseHandle(process);
    return 0;
}

// Whether the window's thread takes a message within two seconds: a program
// whose loop has stopped keeps its caption but answers nothing.
static int Answers(HWND window)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) ? 0 : 5;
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
    if (strcmp(command, "answers") == 0)
        return Answers(window);
    if (strcmp(command, "regions") == 0)
        return PrintCommittedRegions(window);
    if (strcmp(command, "client") == 0 && argc == 4)
        return SetClient(window, atoi(argv[2]), atoi(argv[3]));
    return 2;
}
