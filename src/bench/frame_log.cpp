#include "bench/frame_log.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "bench/frame_stats.h"
#include "render/renderer_info.h"
#include "state/demo_state.h"
#include "state/shell.h"
#include "state/whole_file.h"

// MangoHud's first two lines: the system, then its values. Its viewers find
// the frame columns below by name; the layout is that of MangoHud's own
// logs today (frame time in milliseconds, elapsed in nanoseconds), with 0
// where MangoHud would put a sensor this program does not read.
static const char kMangoSystemHeader[] = "os,cpu,gpu,ram,kernel,driver,cpuscheduler";
static const char kMangoFrameHeader[] =
    "fps,frametime,cpu_load,cpu_power,gpu_load,cpu_temp,gpu_temp,gpu_core_clock,gpu_mem_clock,"
    "gpu_vram_used,gpu_power,ram_used,swap_used,process_rss,cpu_mhz,elapsed";
static const char kMangoUnread[] = "0,0,0,0,0,0,0,0,0,0,0,0,0";

// PresentMon's columns that this program can fill: a frame ends with its
// swap, and when the display showed it is not known here, so the display's
// change is the swap's.
static const char kPresentMonHeader[] =
    "Application,ProcessID,SwapChainAddress,Runtime,SyncInterval,PresentFlags,Dropped,"
    "TimeInSeconds,MsBetweenPresents,MsBetweenDisplayChange";

const long long kNsPerMs = 1000000;

// The durations of the phase written, made with the state record's size.
static long long logDurations[kRecordFrameCapacity];

int SetFrameLogName(const char* name)
{
    size_t length = name ? strlen(name) : 0;
    if (length == 0 || length >= (size_t)(kFrameLogNameLength - kFrameLogSuffixRoom))
        return 0;
    // The name is said back in the output's lines, which must stay lines.
    for (size_t i = 0; i < length; ++i)
        if ((unsigned char)name[i] < ' ' || name[i] == 0x7f)
            return 0;
    if (length > 4 && strcmp(name + length - 4, ".csv") == 0)
        length -= 4;
    snprintf(demo.frameLogName, sizeof demo.frameLogName, "%.*s", (int)length, name);
    return 1;
}

// The phase's name as a file name's part: letters and digits, lower case,
// other runs of characters one hyphen.
static void Slug(const char* name, char* slug, int size)
{
    int used = 0;
    int hyphen = 0;
    for (const char* c = name; *c != '\0' && used < size - 2; ++c) {
        if (isalnum((unsigned char)*c)) {
            if (hyphen && used > 0)
                slug[used++] = '-';
            slug[used++] = (char)tolower((unsigned char)*c);
            hyphen = 0;
        } else {
            hyphen = 1;
        }
    }
    slug[used] = '\0';
}

void FrameLogPath(int index, const char* name, int presentMon, char* path, int size)
{
    char slug[80];
    Slug(name, slug, (int)sizeof slug);
    snprintf(path, (size_t)size, "%s-%d-%s%s.csv", demo.frameLogName, index + 1, slug,
             presentMon ? "-presentmon" : "");
}

static void Remember(const char* path, const char* why)
{
    if (demo.frameLogFailed)
        return;  // the first failure is the one to mend first
    demo.frameLogFailed = 1;
    snprintf(demo.frameLogWhy, sizeof demo.frameLogWhy, "cannot write the frame log %s: %s",
             path, why);
}

int FrameLogRefused(int kind, char* why, int size)
{
    if (FrameLogFailed(why, size))
        return 1;  // the name itself was refused
    if (demo.frameLogName[0] == '\0')
        return 0;
    // A file of its own beside the first log, opened and removed again,
    // asks the folder everything the real files will need.
    char path[kWholeFilePath];
    FrameLogPath(0, PhaseOfRun(kind, 0).name, 0, path, (int)sizeof path);
    WholeFile whole;
    char reason[256] = "";
    if (BeginWholeFile(path, &whole, reason, (int)sizeof reason)) {
        EndWholeFile(path, &whole, 0, reason, (int)sizeof reason);
        return 0;
    }
    snprintf(why, (size_t)size, "cannot write the frame log %s: %s", path, reason);
    return 1;
}

// A GL's string as one CSV field: MangoHud's readers split at every comma
// and take no quotes, so commas and control bytes become something else.
static void Field(const char* text, char* field, int size)
{
    snprintf(field, (size_t)size, "%s", text ? text : "");
    for (char* c = field; *c != '\0'; ++c) {
        if (*c == ',')
            *c = ';';
        else if ((unsigned char)*c < ' ' || *c == 0x7f)
            *c = ' ';
    }
}

// The builds are named "win32", "win64" and "linux..." (the run header's).
static int BuiltForWindows()
{
    return strncmp(kShellBuildName, "win", 3) == 0;
}

static void WriteMangoRows(FILE* file, const long long* durationNs, int frames)
{
    char gpu[256], driver[256];
    Field(GlText(GL_RENDERER), gpu, (int)sizeof gpu);
    Field(GlText(GL_VERSION), driver, (int)sizeof driver);
    fprintf(file, "%s\n%s,,%s,,,%s,\n%s\n", kMangoSystemHeader,
            BuiltForWindows() ? "Windows" : "Linux", gpu, driver,
            kMangoFrameHeader);
    long long elapsed = 0;
    for (int i = 0; i < frames; ++i) {
        elapsed += durationNs[i];
        double ms = (double)durationNs[i] / kNsPerMs;
        fprintf(file, "%.3f,%.6f,%s,%lld\n", RateOfFrameNs(durationNs[i]), ms, kMangoUnread,
                elapsed);
    }
}

static void WritePresentMonRows(FILE* file, const long long* durationNs, int frames)
{
    const char* application = BuiltForWindows() ? "quarble.exe" : "quarble";
    int sync = demo.swapInterval >= 0 ? demo.swapInterval : -1;
    fprintf(file, "%s\n", kPresentMonHeader);
    long long elapsed = 0;
    for (int i = 0; i < frames; ++i) {
        elapsed += durationNs[i];
        double ms = (double)durationNs[i] / kNsPerMs;
        fprintf(file, "%s,0,0x0000000000000000,Other,%d,0,0,%.9f,%.6f,%.6f\n", application, sync,
                (double)elapsed / 1e9, ms, ms);
    }
}

// One file, whole or not at all; returns 1 when it was written.
static int WriteLogFile(const char* path, int presentMon, const long long* durationNs,
                        int frames)
{
    WholeFile whole;
    char why[256] = "";
    if (!BeginWholeFile(path, &whole, why, (int)sizeof why)) {
        Remember(path, why);
        return 0;
    }
    if (presentMon)
        WritePresentMonRows(whole.file, durationNs, frames);
    else
        WriteMangoRows(whole.file, durationNs, frames);
    if (!EndWholeFile(path, &whole, 1, why, (int)sizeof why)) {
        Remember(path, why);
        return 0;
    }
    return 1;
}

void WriteFrameLogs(const BenchPhase* phases, int count)
{
    if (demo.frameLogName[0] == '\0')
        return;
    for (int phase = 0; phase < count && phase < kRecordPhaseCount; ++phase) {
        const PhaseRecord& record = demo.phaseRecords[phase];
        int frames = record.stamped - 1;
        if (record.frames == 0 || frames != record.frames)
            continue;  // no whole phase on record: its frame notes say so
        int backward = 0;
        FrameDurations(record.stampNs, frames, logDurations, &backward);
        char mango[kWholeFilePath], presentMon[kWholeFilePath];
        FrameLogPath(phase, phases[phase].name, 0, mango, (int)sizeof mango);
        FrameLogPath(phase, phases[phase].name, 1, presentMon, (int)sizeof presentMon);
        if (!WriteLogFile(mango, 0, logDurations, frames) ||
            !WriteLogFile(presentMon, 1, logDurations, frames))
            continue;
        char line[kWholeFilePath + 200];
        snprintf(line, sizeof line, "# frame log | phase: %s | frames: %d | layout: mangohud |"
                 " file: %s", phases[phase].name, frames, mango);
        ShellWriteLine(line);
        snprintf(line, sizeof line, "# frame log | phase: %s | frames: %d | layout: presentmon |"
                 " file: %s", phases[phase].name, frames, presentMon);
        ShellWriteLine(line);
    }
}

int FrameLogFailed(char* why, int size)
{
    if (!demo.frameLogFailed)
        return 0;
    snprintf(why, (size_t)size, "%s", demo.frameLogWhy);
    return 1;
}
