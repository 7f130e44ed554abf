// Entry point of the X11 program: switches, window, then the loop that
// renders as fast as it can.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bench/frame_log.h"
#include "input/command_line.h"
#include "state/demo_state.h"
#include "state/build_info.h"
#include "state/shell.h"
#include "posix/heap_pin.h"
#include "posix/standard_output.h"
#include "validate/picture_check.h"
#include "x11/x11_window.h"

static const char kUsage[] =
    "usage: quarble [-b] [-B] [-q] [--validate] [--vsync] [--frame-log NAME]\n"
    "       quarble --help | --version\n"
    "\n"
    "An OpenGL 1.1 triangle throughput demonstration and benchmark.\n"
    "\n"
    "  -b         start the short benchmark on the first frame\n"
    "  -B         start the long benchmark on the first frame\n"
    "  -q         start in the small window\n"
    "  --validate check the picture first: draw the check scenes, hold each\n"
    "             against the picture built into the program and write one\n"
    "             line per scene; alone, end with 0 when all match, 1 when any\n"
    "             differs (a differing scene is saved as quarble-check-SCENE.bmp)\n"
    "  --vsync    keep the driver's swap interval: frames wait for the display's\n"
    "             refresh (without it the program asks for interval 0, so that\n"
    "             the display does not cap the figures; the run header says\n"
    "             which interval is in force)\n"
    "  --frame-log NAME\n"
    "             after a benchmark, write each phase's frame times as\n"
    "             NAME-N-PHASE.csv (MangoHud's layout) and\n"
    "             NAME-N-PHASE-presentmon.csv (PresentMon's)\n"
    "  --help     print this and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Other words are ignored. In the window: Esc exits, space cycles the\n"
    "overlay, b and B start the short and long benchmarks, F1 prints the\n"
    "keys and F2 the GL's strings on standard output (see quarble(1)).\n"
    "A benchmark's result lines also go to standard output.\n";

// The first of --help and --version on the command line, or null: either
// ends the program before anything opens, whatever else it was given.
static const char* InformationalSwitch(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "--version") == 0)
            return argv[i];
    return nullptr;
}

static int PrintInformation(const char* option)
{
    if (strcmp(option, "--help") == 0)
        fputs(kUsage, stdout);
    else {
        char line[kVersionLineLength];
        FormatVersionLine("quarble", line, (int)sizeof line);
        puts(line);
    }
    if (fflush(stdout) == 0 && !ferror(stdout))
        return 0;
    fprintf(stderr, "quarble: cannot write to standard output: %s\n", strerror(errno));
    return 1;
}

// A run whose lines for standard output, or whose frame logs, were lost has
// failed, however well the rest went.
static int WithOutputChecked(int status)
{
    char why[kFrameLogWhyLength];
    if (FrameLogFailed(why, (int)sizeof why)) {
        fprintf(stderr, "quarble: %s\n", why);
        status = status != 0 ? status : 1;
    }
    if (!ShellOutputFailed(why, (int)sizeof why))
        return status;
    fprintf(stderr, "quarble: %s\n", why);
    return status != 0 ? status : 1;
}

// The switches, each word as the Windows program reads its command line,
// except that the frame log's name is the next word whatever it holds. The
// Windows program ignores unknown words without a word; this one starts the
// same way but says, in one line, what it ignored.
static void ReadSwitches(int argc, char** argv)
{
    char ignored[512] = "";
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], kFrameLogSwitch) == 0) {
            TakeFrameLogName(i + 1 < argc ? argv[++i] : nullptr);
            continue;
        }
        ListIgnoredTokens(argv[i], ignored, (int)sizeof ignored);
        ParseCommandLine(argv[i]);
    }
    if (ignored[0] == '\0')
        return;
    // The words as they came may hold a newline or a terminal's escape.
    char shown[512];
    EscapeWords(ignored, shown, (int)sizeof shown);
    fprintf(stderr, "quarble: ignored: %s (switches: -b, -B, -q, --validate, --vsync, --frame-log;"
            " see --help)\n", shown);
}

int main(int argc, char** argv)
{
    HoldStandardOutputPlace();
    PinHeapUnlessChosen();
    // A reader that goes away must not end the program that writes results.
    signal(SIGPIPE, SIG_IGN);
    // A file size limit makes a write fail, which is said, rather than end the program.
    signal(SIGXFSZ, SIG_IGN);
    const char* information = InformationalSwitch(argc, argv);
    if (information)
        return PrintInformation(information);
    ReadSwitches(argc, argv);
    char refused[kFrameLogWhyLength];
    if (FrameLogRefused(demo.benchKind ? demo.benchKind : kBenchLong, refused,
                        (int)sizeof refused)) {
        fprintf(stderr, "quarble: %s\n", refused);
        return 2;
    }
    if (!CreateMainWindow(1))
        return 1;
    if (demo.validate) {
        WaitUntilMapped();
        int matched = RunPictureCheck(kCheckInFramebufferObject);
        // Asked only to check: the verdict is the status.
        if (demo.benchState == kBenchIdle) {
            DestroyMainWindow();
            return WithOutputChecked(matched ? kCheckExitMatch : kCheckExitDiffers);
        }
    }
    return WithOutputChecked(RunEventLoop());
}
