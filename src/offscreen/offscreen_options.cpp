/*
 * Turns the words of the command line into settings in demo and in the ShellState that demo.shell
 * points to, and prints the help from the same table. The parser looks each word up, then either
 * answers at once (help, version), hands the word to the shared switch parser, or lets a value
 * reader consume the next word too. Failures travel back as kOptionsError with one line in the
 * caller's message. Checks that involve several options run only after the last word, so the order
 * of options does not matter to them. demo.shell must already point to a state holding its
 * defaults, since untouched fields are read as "not given".
 */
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

// What an option does with the word after it, or, for one that takes none,
// what it is.
enum OptionReading {
    kReadSwitch,       // the other programs' switch: -b, -B, -q, --validate
    kReadHelp,
    kReadVersion,
    kReadFrames,
    kReadSize,
    kReadKeys,
    kReadPicture,
    kReadRecordFolder,
    kReadFrameLog,
    kReadDevice,
    kReadFrameEnd,
    kReadTimeLimit,
};

// Every option, in the order --help lists them: the parser knows an option
// from here, and --help says what the table says.
struct OffscreenOption {
    const char* name;
    const char* value;    // the value's word in the help; null: takes no value
    const char* help;     // its description, one help line per '\n'
    // The parser goes by this and not by value: a row read as anything but kReadSwitch, kReadHelp
    // or kReadVersion consumes the next word, so a row with a null value must use one of those
    // three.
    OptionReading reading;
};

// A new row with a value also needs its case in ReadValueOption; without one the value would be
// consumed and dropped without an error.
static const OffscreenOption kOptions[] = {
    {"-b", nullptr, "run the short benchmark, then end", kReadSwitch},
    {"-B", nullptr, "run the long benchmark, then end", kReadSwitch},
    {"-q", nullptr, "the small window's size, 256x256", kReadSwitch},
    {"--frames", "N", "without a benchmark: draw N frames, then end", kReadFrames},
    {"--size", "WxH", "the framebuffer's size (default 952x722)", kReadSize},
    {"--keys", "TEXT",
     "key commands applied before the first frame, each\n"
     "character as if typed in the window: v vertex arrays,\n"
     "i immediate mode, l/L lights, t texture, c cull, f fog,\n"
     "m shading, w wireframe, -/+ spheres per ring ... (see\n"
     "quarble(1); the long benchmark sets its own path, lights\n"
     "and texture in each phase)",
     kReadKeys},
    {"--png", "FILE",
     "write the last frame, result overlay included, as PNG;\n"
     "with --validate, each scene that differs as FILE-SCENE.png",
     kReadPicture},
    {"--validate", nullptr,
     "check the picture first: draw the check scenes and hold\n"
     "each against the picture built into the program; alone,\n"
     "end with 0 when all match and 1 when any differs",
     kReadSwitch},
    {"--record-checks", "DIR",
     "with --validate: write each scene's picture to DIR as\n"
     "the new expectation (res/check in the sources)",
     kReadRecordFolder},
    {kFrameLogSwitch, "NAME",
     "with -b or -B: write every timed frame of each phase\n"
     "to NAME-N-PHASE.csv in MangoHud's CSV layout and\n"
     "NAME-N-PHASE-presentmon.csv in PresentMon's",
     kReadFrameLog},
    {"--device", "N",
     "EGL device N (EGL_EXT_platform_device) instead of the\n"
     "surfaceless platform",
     kReadDevice},
    {"--frame-end", "finish | copy",
     "how a frame ends: the GL finishes it (default), or it is\n"
     "also copied out of the GL, as a software GL's swap does",
     kReadFrameEnd},
    {"--time-limit", "S", "stop with an error after S seconds (default 900)", kReadTimeLimit},
    {"--help", nullptr, "print this help and exit", kReadHelp},
    {"--version", nullptr, "print the version and exit", kReadVersion},
};

static const char kUsageHead[] =
    "usage: quarble-offscreen -b | -B | --frames N | --validate [options]\n"
    "       quarble-offscreen --help | --version\n"
    "\n"
    "The benchmark with no window and no X server: EGL draws each frame into\n"
    "a framebuffer object; the result lines go to standard output.\n"
    "\n";

// The descriptions' column: an option with its value that reaches it stands
// on a line of its own, its description below.
static const int kHelpColumn = 17;

// Matches the whole word exactly, so "--size=640x480" or a shortened "--val" finds nothing and
// gives null, which the parser reports as an unknown option.
static const OffscreenOption* FindOption(const char* word)
{
    for (const OffscreenOption& option : kOptions)
        if (strcmp(word, option.name) == 0)
            return &option;
    return nullptr;
}

// Appends to text piece by piece, with used as the length so far. size must be at least 1, because
// the last byte is kept for the terminator.
void FormatOffscreenUsage(char* text, int size)
{
    // snprintf returns the length it wanted, not what fitted, so a cut result is clamped to size -
    // 1; otherwise text + used would point past the buffer.
    int used = snprintf(text, (size_t)size, "%s", kUsageHead);
    if (used < 0 || used >= size)
        used = size - 1;
    for (const OffscreenOption& option : kOptions) {
        char head[64];
        snprintf(head, sizeof head, "%s%s%s", option.name, option.value ? " " : "",
                 option.value ? option.value : "");
        // The 2 is the indent before the name. "--time-limit S" has 14 characters, and 16 < 17
        // leaves one space before its description; "--record-checks DIR" has 19 and gets its own
        // line.
        int shared = (int)strlen(head) + 2 < kHelpColumn;
        const char* line = option.help;
        for (int first = 1; *line != '\0' && used < size - 1; first = 0) {
            const char* end = strchr(line, '\n');
            int length = end ? (int)(end - line) : (int)strlen(line);
            char* at = text + used;
            size_t left = (size_t)(size - used);
            int wrote;
            if (first && shared)
                wrote = snprintf(at, left, "  %-*s%.*s\n", kHelpColumn - 2, head, length, line);
            else if (first)
                wrote = snprintf(at, left, "  %s\n%*s%.*s\n", head, kHelpColumn, "", length, line);
            else
                wrote = snprintf(at, left, "%*s%.*s\n", kHelpColumn, "", length, line);
            // Once a line is cut, used becomes size - 1, which ends this loop and keeps the later
            // options from writing anything.
            used = wrote > 0 && used + wrote < size ? used + wrote : size - 1;
            // Steps over the newline too; the last line has none, so line then rests on the
            // terminator and the loop ends.
            line += end ? length + 1 : length;
        }
    }
}

// A whole decimal number from low to high, or 0.
static int ReadNumber(const char* text, long low, long high, int* value)
{
    char* end = nullptr;
    long number = strtol(text, &end, 10);
    // No digits, or anything after them as in "12a", is refused. A number too large for long comes
    // back from strtol as its limit, which lies outside the range too. value is written only on
    // success, so a refused word leaves the setting as it was.
    if (end == text || *end != '\0' || number < low || number > high)
        return 0;
    *value = (int)number;
    return 1;
}

static int ReadSize(const char* text)
{
    char width[16], height[16];
    const char* cross = strchr(text, 'x');
    // The length tests come before the copies so that an overlong number is refused, not shortened
    // into a valid one. The split is at the first 'x': "640x480" gives "640" and "480", while
    // "1x2x3" leaves "2x3" for the height, which ReadNumber refuses.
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
    // Returned from here so that a caller can report and leave in one statement.
    return kOptionsError;
}

// A folder the expected pictures cannot go into is refused before anything
// is drawn, rather than found out once per scene.
static int RecordFolderRefused(const char* folder, char* message, int size)
{
    struct stat there;
    const char* why = nullptr;
    // stat follows symbolic links, so a link to a folder is accepted.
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

// The option at argv[*i], which takes the next word; returns kOptionsRun or kOptionsError.
static int ReadValueOption(const OffscreenOption& option, int argc, char** argv, int* i,
                           char* message, int size)
{
    if (*i + 1 >= argc)
        return Error(message, size, "a value must follow", option.name);
    // Moves the parser's own index, so its loop continues after the value. The word is taken
    // whatever it looks like: in "--keys -b" the "-b" is key text, not the benchmark switch.
    const char* value = argv[++*i];
    ShellState& shell = *demo.shell;
    switch (option.reading) {
    case kReadSize:
        if (!ReadSize(value))
            return Error(message, size, "--size takes WIDTHxHEIGHT in pixels, not", value);
        shell.sizeGiven = 1;
        break;
    case kReadFrames:
        // Starting at 1 keeps 0 free to mean that --frames was not given, which the parser's
        // "nothing to run" check relies on.
        if (!ReadNumber(value, 1, INT_MAX / 2, &shell.frameLimit))
            return Error(message, size, "--frames takes a number of frames from 1, not", value);
        break;
    case kReadDevice:
        if (!ReadNumber(value, 0, 1000, &shell.device))
            return Error(message, size, "--device takes a device number from 0, not", value);
        break;
    case kReadTimeLimit:
        if (!ReadNumber(value, 1, 86400, &shell.timeLimit))
            return Error(message, size, "--time-limit takes seconds from 1 to 86400, not", value);
        break;
    case kReadFrameEnd:
        if (strcmp(value, "finish") == 0)
            shell.frameEnd = kFrameEndFinish;
        else if (strcmp(value, "copy") == 0)
            shell.frameEnd = kFrameEndCopy;
        else
            return Error(message, size, "--frame-end takes finish or copy, not", value);
        break;
    case kReadKeys:
        // Text that would not fit with its terminator is refused, since the copy below would
        // silently drop the last commands. An empty text is accepted and equals the default.
        if (strlen(value) >= sizeof shell.keys)
            return Error(message, size, "--keys takes at most 255 characters, not", value);
        snprintf(shell.keys, sizeof shell.keys, "%s", value);
        break;
    case kReadRecordFolder:
        // Stopping 64 short of the array limits the folder to 447 characters, because
        // ShellSavePicture adds a slash, the scene's name and ".png". An empty word is refused
        // because an empty recordDir means the option was not given.
        if (strlen(value) >= sizeof shell.recordDir - 64 || value[0] == '\0')
            return Error(message, size, "--record-checks takes a folder, not", value);
        snprintf(shell.recordDir, sizeof shell.recordDir, "%s", value);
        break;
    case kReadFrameLog:
        TakeFrameLogName(value);
        if (demo.frameLogFailed)
            return Error(message, size, "--frame-log takes a file name, not", value);
        break;
    case kReadPicture:
        if (strlen(value) >= sizeof shell.picturePath || value[0] == '\0')
            return Error(message, size, "--png takes a file name, not", value);
        snprintf(shell.picturePath, sizeof shell.picturePath, "%s", value);
        break;
    case kReadSwitch:
    case kReadHelp:
    case kReadVersion:
        break;  // take no value: ParseOffscreenOptions reads them
    }
    return kOptionsRun;
}

// Settings are stored as the words are read, so an error leaves the earlier ones in place, and a
// repeated --size or --frames keeps its last value.
int ParseOffscreenOptions(int argc, char** argv, char* message, int size)
{
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        const OffscreenOption* option = FindOption(word);
        if (!option)
            return Error(message, size, "unknown option", word);
        // Ends the parse at once: words after --help are not looked at, but a bad word before it
        // has already been reported.
        if (option->reading == kReadHelp)
            return kOptionsHelp;
        if (option->reading == kReadVersion)
            return kOptionsVersion;
        if (option->reading == kReadSwitch) {
            ParseCommandLine(word);
        } else if (ReadValueOption(*option, argc, argv, &i, message, size) != kOptionsRun) {
            return kOptionsError;
        }
    }
    // Options such as --png or -q only shape a run, so on their own they end here.
    if (demo.benchState == kBenchIdle && demo.shell->frameLimit == 0 && !demo.validate) {
        snprintf(message, (size_t)size, "nothing to run: give -b, -B, --frames N or --validate");
        return kOptionsError;
    }
    if (demo.shell->recordDir[0] != '\0' && !demo.validate) {
        snprintf(message, (size_t)size, "--record-checks goes with --validate");
        return kOptionsError;
    }
    // The empty test also keeps the folder check from running on an empty path when
    // --record-checks was not given.
    if (demo.shell->recordDir[0] != '\0' && RecordFolderRefused(demo.shell->recordDir, message, size))
        return kOptionsError;
    if (demo.frameLogName[0] != '\0' && demo.benchState == kBenchIdle) {
        snprintf(message, (size_t)size, "--frame-log goes with -b or -B");
        return kOptionsError;
    }
    if (FrameLogRefused(demo.benchKind, message, size))
        return kOptionsError;
    // Filled in last because -q may stand anywhere on the line. An explicit --size wins over it:
    // "-q --size 640x480" draws at 640x480.
    if (!demo.shell->sizeGiven) {
        demo.shell->width = demo.smallWindow ? kSmallClientEdge : kDefaultClientWidth;
        demo.shell->height = demo.smallWindow ? kSmallClientEdge : kDefaultClientHeight;
    }
    return kOptionsRun;
}
