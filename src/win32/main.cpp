// Entry point: switches, window, then the loop that renders as fast as it can.
#include <windows.h>

#include <cstdio>

#include "bench/frame_log.h"
#include "input/command_line.h"
#include "state/demo_state.h"
#include "state/shell.h"
#include "validate/picture_check.h"
#include "win32/main_window.h"

// Asked only to check the pictures: the window closes, and the verdict is
// the exit code.
static int CheckOnly(int matched)
{
    demo.settings.animate = 0;
    ShellQuit();
    RunMessageLoop();
    return matched ? kCheckExitMatch : kCheckExitDiffers;
}

// One line on standard error, where the starter gave one (a console, a
// pipe, a file); a GUI program has nowhere else to say why it failed.
static void WriteErrorLine(const char* text)
{
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE || GetFileType(error) == FILE_TYPE_UNKNOWN)
        return;
    char line[kFrameLogWhyLength + 16];
    int length = snprintf(line, sizeof line, "quarble: %s\n", text);
    if (length >= (int)sizeof line)
        length = (int)sizeof line - 1;
    DWORD written = 0;
    if (length > 0)
        WriteFile(error, line, (DWORD)length, &written, nullptr);
}

// A run whose lines for standard output, or whose frame logs, were lost has
// failed, however well the rest went.
static int WithOutputChecked(int status)
{
    char why[kFrameLogWhyLength];
    if (FrameLogFailed(why, (int)sizeof why)) {
        WriteErrorLine(why);
        status = status != 0 ? status : 1;
    }
    if (!ShellOutputFailed(why, (int)sizeof why))
        return status;
    WriteErrorLine(why);
    return status != 0 ? status : 1;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand)
{
    ParseCommandLine(commandLine);
    char refused[kFrameLogWhyLength];
    if (FrameLogRefused(demo.benchKind ? demo.benchKind : kBenchLong, refused,
                        (int)sizeof refused)) {
        WriteErrorLine(refused);
        return 2;
    }
    // A program that never ran has not passed anything: a starter reading the
    // status of --validate, or of a benchmark, must not take it for success.
    if ((!previousInstance && !RegisterMainClass(instance)) ||
        !CreateMainWindow(instance, showCommand)) {
        WriteErrorLine("the main window could not be created");
        return 1;
    }
    if (demo.validate) {
        int matched = RunPictureCheck(kCheckInFramebufferObject);
        if (demo.benchState == kBenchIdle)
            return WithOutputChecked(CheckOnly(matched));
    }
    return WithOutputChecked(RunMessageLoop());
}
