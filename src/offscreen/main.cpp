// Entry point of the off-screen program: options, EGL context and
// framebuffer, the frames of the benchmark (or of --frames), the picture.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bench/frame_advance.h"
#include "bench/frame_log.h"
#include "input/keyboard.h"
#include "offscreen/egl_binding.h"
#include "offscreen/framebuffer.h"
#include "offscreen/offscreen_options.h"
#include "offscreen/png_picture.h"
#include "posix/heap_pin.h"
#include "posix/standard_output.h"
#include "render/frame.h"
#include "render/gl_setup.h"
#include "state/build_info.h"
#include "state/demo_state.h"
#include "state/escaped_text.h"
#include "state/shell.h"
#include "state/shell_gl.h"
#include "validate/picture_check.h"
#include "offscreen/offscreen_state.h"

static const int kExitFault = 1;
static const int kExitUsage = 2;
static const int kExitTimeLimit = 3;
static const int kExitCutShort = 4;

// How the frames ended: as asked (the frames drawn, or the benchmark's
// result shown), or cut short before the first frame by the keys given.
static const int kFramesDone = 0;
static const int kFramesClosed = 1;         // Esc among the keys
static const int kFramesBenchmarkLeft = 2;  // the space key left the benchmark

static int Fail(const char* message, int code)
{
    fprintf(stderr, "quarble-offscreen: %s\n", message);
    return code;
}

// Runs in the signal handler: only write and _exit, and a line made beforehand.
static void OnTimeLimit(int)
{
    ssize_t ignored = write(STDERR_FILENO, demo.shell->timeLimitLine, strlen(demo.shell->timeLimitLine));
    (void)ignored;
    _exit(kExitTimeLimit);
}

// An alarm rather than a check between frames: a GL that never returns from
// a frame is stopped too.
static void StartTimeLimit()
{
    snprintf(demo.shell->timeLimitLine, sizeof demo.shell->timeLimitLine,
             "quarble-offscreen: stopped: the run did not end within its time limit of %d s"
             " (--time-limit)\n", demo.shell->timeLimit);
    signal(SIGALRM, OnTimeLimit);
    alarm((unsigned)demo.shell->timeLimit);
}

// The keys as if typed before the first frame; their status lines are for
// someone watching, and would hide the result overlay in the picture.
static void ApplyKeys()
{
    for (const char* key = demo.shell->keys; *key != '\0'; ++key)
        RunKeyCommand((unsigned char)*key);
    demo.statusUntil = 0;
}

static int RunFrames()
{
    int benchmark = demo.benchState != kBenchIdle;
    for (int frame = 0;; ++frame) {
        if (demo.shell->closing)
            return kFramesClosed;
        if (!benchmark && frame >= demo.shell->frameLimit)
            return kFramesDone;
        AdvanceFrame();
        // Left before it began, the benchmark has no result to wait for.
        if (benchmark && demo.benchState == kBenchIdle)
            return kFramesBenchmarkLeft;
        PaintFrame();
        // The frame just drawn carries the result overlay.
        if (benchmark && demo.benchState == kBenchShowingResults)
            return kFramesDone;
    }
}

// A run that its own keys ended before it could give what was asked of it.
static int CutShort(int ended)
{
    DeleteFramebuffer();
    CloseEglContext();
    return Fail(ended == kFramesClosed
                    ? "stopped: Esc among the keys (--keys) ended the run before its first frame"
                    : "stopped: the space key among the keys (--keys) left the benchmark before"
                      " its first frame: no result",
                kExitCutShort);
}

static int PrintInformation(int what)
{
    if (what == kOptionsHelp) {
        char usage[kOffscreenUsageLength];
        FormatOffscreenUsage(usage, (int)sizeof usage);
        fputs(usage, stdout);
    } else {
        char line[kVersionLineLength];
        FormatVersionLine("quarble-offscreen", line, (int)sizeof line);
        puts(line);
    }
    if (fflush(stdout) == 0 && !ferror(stdout))
        return 0;
    fprintf(stderr, "quarble-offscreen: cannot write to standard output: %s\n", strerror(errno));
    return kExitFault;
}

// A run whose lines for standard output were lost, or whose expected
// pictures were not all recorded, has failed, however well the rest went.
static int WithOutputChecked(int status)
{
    char why[kFrameLogWhyLength];
    if (ShellOutputFailed(why, (int)sizeof why))
        status = Fail(why, status != 0 ? status : kExitFault);
    if (FrameLogFailed(why, (int)sizeof why))
        status = Fail(why, status != 0 ? status : kExitFault);
    if (demo.shell->unrecorded > 0) {
        char shown[kPathLength];
        EscapeWords(demo.shell->recordDir, shown, (int)sizeof shown);
        snprintf(why, sizeof why, "%d of the expected pictures could not be written into %s",
                 demo.shell->unrecorded, shown);
        status = Fail(why, status != 0 ? status : kExitFault);
    }
    return status;
}

int main(int argc, char** argv)
{
    HoldStandardOutputPlace();
    PinHeapUnlessChosen();
    // A reader that goes away must not end the program that writes results.
    signal(SIGPIPE, SIG_IGN);
    // A file size limit makes a write fail, which is said, rather than end the program.
    signal(SIGXFSZ, SIG_IGN);
    char message[kFrameLogWhyLength];
    int parsed = ParseOffscreenOptions(argc, argv, message, (int)sizeof message);
    if (parsed == kOptionsHelp || parsed == kOptionsVersion)
        return PrintInformation(parsed);
    if (parsed == kOptionsError) {
        fprintf(stderr, "quarble-offscreen: %s (see --help)\n", message);
        return kExitUsage;
    }
    StartTimeLimit();
    if (!OpenEglContext(message, (int)sizeof message) ||
        !CreateFramebuffer(message, (int)sizeof message)) {
        CloseEglContext();
        return Fail(message, kExitFault);
    }
    SetUpGl();
    int matched = demo.validate ? RunPictureCheck(kCheckInFramebufferObject) : 1;
    // Asked only to check: the verdict is the status, and no frame was drawn to save.
    if (demo.benchState == kBenchIdle && demo.shell->frameLimit == 0) {
        ShellBindContext();
        DeleteFramebuffer();
        CloseEglContext();
        return WithOutputChecked(matched ? kCheckExitMatch : kCheckExitDiffers);
    }
    ApplyKeys();
    int ended = RunFrames();
    if (ended != kFramesDone)
        return CutShort(ended);
    int status = 0;
    if (demo.shell->picturePath[0] != '\0' && !SavePicture(demo.shell->picturePath, message, (int)sizeof message))
        status = Fail(message, kExitFault);
    DeleteFramebuffer();
    CloseEglContext();
    return WithOutputChecked(status);
}
