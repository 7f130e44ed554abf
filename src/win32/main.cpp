// Entry point: switches, window, then the loop that renders as fast as it can.
#include <windows.h>

#include "input/command_line.h"
#include "state/demo_state.h"
#include "state/shell.h"
#include "validate/picture_check.h"
#include "win32/main_window.h"

// Asked only to check the pictures: the window closes, and the verdict is
// the exit code.
static int CheckOnly(int matched)
{
    demo.animate = 0;
    ShellCloseWindow();
    RunMessageLoop();
    return matched ? kCheckExitMatch : kCheckExitDiffers;
}

// A run whose lines for standard output were lost has failed, however well
// the rest went.
static int WithOutputChecked(int status)
{
    char why[256];
    if (!ShellOutputFailed(why, (int)sizeof why))
        return status;
    return status != 0 ? status : 1;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand)
{
    ParseCommandLine(commandLine);
    if (!previousInstance && !RegisterMainClass(instance))
        return 0;
    if (!CreateMainWindow(instance, showCommand))
        return 0;
    if (demo.validate) {
        int matched = RunPictureCheck(kCheckInFramebufferObject);
        if (demo.benchState == kBenchIdle)
            return WithOutputChecked(CheckOnly(matched));
    }
    return WithOutputChecked(RunMessageLoop());
}
