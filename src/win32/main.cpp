// Entry point: switches, window, then the loop that renders as fast as it can.
#include <windows.h>

#include "input/command_line.h"
#include "win32/main_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand)
{
    ParseCommandLine(commandLine);
    if (!previousInstance && !RegisterMainClass(instance))
        return 0;
    if (!CreateMainWindow(instance, showCommand))
        return 0;
    return RunMessageLoop();
}
