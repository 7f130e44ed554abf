#include "offscreen/offscreen_options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/frame_log.h"
#include "input/command_line.h"
#include "state/demo_state.h"
#include "state/window_facts.h"
#include "offscreen/offscreen_state.h"

const char kOffscreenUsage[] =
    "usage: quarble-offscreen -b | -B | --frames N | --validate [options]\n"
    "       quarble-offscreen --help | --version\n"
    "\n"
    "The benchmark with no window and no X server: EGL draws each frame into\n"
    "a framebuffer object; the result lines go to standard output.\n"
    "\n"
    "  -b             run the short benchmark, then end\n"
    "  -B             run the long benchmark, then end\n"
    "  -q             the small window's size, 256x256\n"
    "  --frames N     without a benchmark: draw N frames, then end\n"
    "  --size WxH     the framebuffer's size (default 952x722)\n"
    "  --keys TEXT    key commands applied before the first frame, each\n"
    "                 character as if typed in the window: v vertex arrays,\n"
    "                 i immediate mode, l/L lights, t texture, c cull, f fog,\n"
    "                 m shading, w wireframe, -/+ spheres per ring ... (see\n"
    "                 quarble(1); the long benchmark sets its own path, lights\n"
    "                 and texture in each phase)\n"
    "  --png FILE     write the last frame, result overlay included, as PNG;\n"
    "                 with --validate, each scene that differs as FILE-SCENE.png\n"
    "  --validate     check the picture first: draw the check scenes and hold\n"
    "                 each against the picture built into the program; alone,\n"
    "                 end with 0 when all match and 1 when any differs\n"
    "  --record-checks DIR\n"
    "                 with --validate: write each scene's picture to DIR as\n"
    "                 the new expectation (res/check in the sources)\n"
    "  --frame-log NAME\n"
    "                 with -b or -B: write every timed frame of each phase\n"
    "                 to NAME-N-PHASE.csv in MangoHud's CSV layout and\n"
    "                 NAME-N-PHASE-presentmon.csv in PresentMon's\n"
    "  --device N     EGL device N (EGL_EXT_platform_device) instead of the\n"
    "                 surfaceless platform\n"
    "  --frame-end finish | copy\n"
    "                 how a frame ends: the GL finishes it (default), or it is\n"
    "                 also copied out of the GL, as a software GL's swap does\n"
    "  --time-limit S stop with an error after S seconds (default 900)\n"
    "  --help         print this help and exit\n"
    "  --version      print the version and exit\n";

// A whole decimal number from low to high, or 0.
static int ReadNumber(const char* text, long low, long high, int* value)
{
    char* end = nullptr;
    long number = strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < low || number > high)
        return 0;
    *value = (int)number;
    return 1;
}

static int ReadSize(const char* text)
{
    char width[16], height[16];
    const char* cross = strchr(text, 'x');
    if (!cross || cross - text >= (long)sizeof width || strlen(cross + 1) >= sizeof height)
        return 0;
    snprintf(width, sizeof width, "%.*s", (int)(cross - text), text);
    snprintf(height, sizeof height, "%s", cross + 1);
    // Beyond what any GL draws: said here; what this GL draws is asked of it.
    return ReadNumber(width, 1, 1 << 20, &demo.shell->width) &&
           ReadNumber(height, 1, 1 << 20, &demo.shell->height);
}

// The word as it came may hold a newline or a terminal's escape: it is shown escaped.
static int Error(char* message, int size, const char* what, const char* word)
{
    char shown[kPathLength];
    EscapeWords(word, shown, (int)sizeof shown);
    snprintf(message, (size_t)size, "%s '%s'", what, shown);
    return kOptionsError;
}

// A folder the expected pictures cannot go into is refused before anything
// is drawn, rather than found out once per scene.
static int RecordFolderRefused(const char* folder, char* message, int size)
{
    struct stat there;
    const char* why = nullptr;
    if (stat(folder, &there) != 0)
        why = strerror(errno);
    else if (!S_ISDIR(there.st_mode))
        why = "not a folder";
    else if (access(folder, W_OK | X_OK) != 0)
        why = strerror(errno);
    if (!why)
        return 0;
    char shown[kPathLength];
    EscapeWords(folder, shown, (int)sizeof shown);
    snprintf(message, (size_t)size, "--record-checks %s: %s", shown, why);
    return 1;
}

// The option at argv[*i] that takes the next word; returns kOptionsRun or kOptionsError.
static int ReadValueOption(int argc, char** argv, int* i, char* message, int size)
{
    const char* option = argv[*i];
    if (*i + 1 >= argc)
        return Error(message, size, "a value must follow", option);
    const char* value = argv[++*i];
    ShellState& shell = *demo.shell;
    if (strcmp(option, "--size") == 0) {
        if (!ReadSize(value))
            return Error(message, size, "--size takes WIDTHxHEIGHT in pixels, not", value);
        shell.sizeGiven = 1;
    } else if (strcmp(option, "--frames") == 0) {
        if (!ReadNumber(value, 1, INT_MAX / 2, &shell.frameLimit))
            return Error(message, size, "--frames takes a number of frames from 1, not", value);
    } else if (strcmp(option, "--device") == 0) {
        if (!ReadNumber(value, 0, 1000, &shell.device))
            return Error(message, size, "--device takes a device number from 0, not", value);
    } else if (strcmp(option, "--time-limit") == 0) {
        if (!ReadNumber(value, 1, 86400, &shell.timeLimit))
            return Error(message, size, "--time-limit takes seconds from 1 to 86400, not", value);
    } else if (strcmp(option, "--frame-end") == 0) {
        if (strcmp(value, "finish") == 0)
            shell.frameEnd = kFrameEndFinish;
        else if (strcmp(value, "copy") == 0)
            shell.frameEnd = kFrameEndCopy;
        else
            return Error(message, size, "--frame-end takes finish or copy, not", value);
    } else if (strcmp(option, "--keys") == 0) {
        if (strlen(value) >= sizeof shell.keys)
            return Error(message, size, "--keys takes at most 255 characters, not", value);
        snprintf(shell.keys, sizeof shell.keys, "%s", value);
    } else if (strcmp(option, "--record-checks") == 0) {
        if (strlen(value) >= sizeof shell.recordDir - 64 || value[0] == '\0')
            return Error(message, size, "--record-checks takes a folder, not", value);
        snprintf(shell.recordDir, sizeof shell.recordDir, "%s", value);
    } else if (strcmp(option, kFrameLogSwitch) == 0) {
        TakeFrameLogName(value);
        if (demo.frameLogFailed)
            return Error(message, size, "--frame-log takes a file name, not", value);
    } else if (strcmp(option, "--png") == 0) {
        if (strlen(value) >= sizeof shell.picturePath || value[0] == '\0')
            return Error(message, size, "--png takes a file name, not", value);
        snprintf(shell.picturePath, sizeof shell.picturePath, "%s", value);
    }
    return kOptionsRun;
}

static int TakesValue(const char* word)
{
    static const char* const kValueOptions[] = {"--size", "--frames", "--device", "--time-limit",
                                                "--keys", "--png", "--frame-end",
                                                "--record-checks", kFrameLogSwitch};
    for (const char* option : kValueOptions)
        if (strcmp(word, option) == 0)
            return 1;
    return 0;
}

int ParseOffscreenOptions(int argc, char** argv, char* message, int size)
{
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (strcmp(word, "--help") == 0)
            return kOptionsHelp;
        if (strcmp(word, "--version") == 0)
            return kOptionsVersion;
        if (strcmp(word, "-b") == 0 || strcmp(word, "-B") == 0 || strcmp(word, "-q") == 0 ||
            strcmp(word, "--validate") == 0) {
            ParseCommandLine(word);
        } else if (TakesValue(word)) {
            if (ReadValueOption(argc, argv, &i, message, size) != kOptionsRun)
                return kOptionsError;
        } else {
            return Error(message, size, "unknown option", word);
        }
    }
    if (demo.benchState == kBenchIdle && demo.shell->frameLimit == 0 && !demo.validate) {
        snprintf(message, (size_t)size, "nothing to run: give -b, -B, --frames N or --validate");
        return kOptionsError;
    }
    if (demo.shell->recordDir[0] != '\0' && !demo.validate) {
        snprintf(message, (size_t)size, "--record-checks goes with --validate");
        return kOptionsError;
    }
    if (demo.shell->recordDir[0] != '\0' && RecordFolderRefused(demo.shell->recordDir, message, size))
        return kOptionsError;
    if (demo.frameLogName[0] != '\0' && demo.benchState == kBenchIdle) {
        snprintf(message, (size_t)size, "--frame-log goes with -b or -B");
        return kOptionsError;
    }
    if (FrameLogRefused(demo.benchKind, message, size))
        return kOptionsError;
    if (!demo.shell->sizeGiven) {
        demo.shell->width = demo.smallWindow ? kSmallClientEdge : kDefaultClientWidth;
        demo.shell->height = demo.smallWindow ? kSmallClientEdge : kDefaultClientHeight;
    }
    return kOptionsRun;
}
