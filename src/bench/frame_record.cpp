#include "bench/frame_record.h"

#include <cstdio>

#include "bench/frame_stats.h"
#include "bench/rates.h"
#include "render/renderer_info.h"
#include "state/demo_state.h"
#include "state/shell.h"
#include "state/tick_source.h"

// Long enough for a hundred frame times of up to seven digits and the label.
const int kLineLength = 1000;

// A phase's durations and their sorted copy: made here, before any frame is
// timed, and used only after the run.
static long long durations[kRecordFrameCapacity];
static long long sortedDurations[kRecordFrameCapacity];

void ClearPhaseRecords()
{
    for (int i = 0; i < kRecordPhaseCount; ++i) {
        demo.phaseRecords[i].frames = 0;
        demo.phaseRecords[i].stamped = 0;
        demo.phaseRecords[i].cpuKnown = 0;
    }
}

static int ValidPhase(int phase)
{
    return phase >= 0 && phase < kRecordPhaseCount;
}

void BeginPhaseRecord(int phase, int frames)
{
    if (!ValidPhase(phase))
        return;
    PhaseRecord& record = demo.phaseRecords[phase];
    record.frames = frames < kRecordFrameCapacity ? frames : kRecordFrameCapacity;
    record.elapsedMs = 0;
    record.cpuKnown = CurrentCpuTimes(&record.cpuStartUs[0], &record.cpuStartUs[1]);
    record.stampNs[0] = CurrentFineNs();
    record.stamped = 1;
}

void StampPhaseFrame(int phase, int timed)
{
    if (!ValidPhase(phase))
        return;
    PhaseRecord& record = demo.phaseRecords[phase];
    // Only the next stamp in order: a frame counter moved by hand must not
    // leave gaps that would read as frames.
    if (timed != record.stamped || timed > record.frames)
        return;
    record.stampNs[timed] = CurrentFineNs();
    record.stamped = timed + 1;
    if (timed == record.frames && record.cpuKnown)
        record.cpuKnown = CurrentCpuTimes(&record.cpuEndUs[0], &record.cpuEndUs[1]);
}

void SetPhaseElapsed(int phase, int elapsedMs)
{
    if (ValidPhase(phase))
        demo.phaseRecords[phase].elapsedMs = elapsedMs;
}

int PhaseFramesTimed(int phase)
{
    if (!ValidPhase(phase) || demo.phaseRecords[phase].stamped == 0)
        return 0;
    return demo.phaseRecords[phase].stamped - 1;
}

// Appends formatted text to a line, never past its end.
static void Append(char* line, int* used, const char* format, double a, double b = 0.0)
{
    if (*used >= kLineLength - 1)
        return;
    int n = snprintf(line + *used, (size_t)(kLineLength - *used), format, a, b);
    if (n > 0)
        *used += n < kLineLength - *used ? n : kLineLength - 1 - *used;
}

static void AppendText(char* line, int* used, const char* text)
{
    if (*used >= kLineLength - 1)
        return;
    int n = snprintf(line + *used, (size_t)(kLineLength - *used), "%s", text);
    if (n > 0)
        *used += n < kLineLength - *used ? n : kLineLength - 1 - *used;
}

static double Ms(long long ns)
{
    return ns / 1e6;
}

// A rate in the line, or "n/a" where no time was measured.
static void AppendRate(char* line, int* used, const char* label, double fps)
{
    AppendText(line, used, label);
    if (fps > 0.0)
        Append(line, used, "%.4g fps", fps);
    else
        AppendText(line, used, "n/a (no measurable time)");
}

static void WriteSummaryLine(const char* name, const PhaseRecord& record, const FrameStats& s)
{
    char line[kLineLength];
    int used = 0;
    line[0] = 0;
    AppendText(line, &used, "# frames | phase: ");
    AppendText(line, &used, name);
    Append(line, &used, " | frames: %.0f | median: %.3f ms", s.frames, Ms(s.medianNs));
    double medianFps = RateOfFrameNs(s.medianNs);
    if (medianFps > 0.0)
        Append(line, &used, " | median frame: %.4g M Tri/Sec", TriangleFigure((float)medianFps));
    else
        AppendText(line, &used, " | median frame: n/a");
    AppendRate(line, &used, " | median rate: ", medianFps);
    Append(line, &used, " | p90: %.3f ms | p99: %.3f ms", Ms(s.p90Ns), Ms(s.p99Ns));
    Append(line, &used, " | max: %.3f ms", Ms(s.maxNs));
    AppendRate(line, &used, " | 1% low: ", s.low1Fps);
    AppendRate(line, &used, " | 0.1% low: ", s.low01Fps);
    long long user = record.cpuEndUs[0] - record.cpuStartUs[0];
    long long system = record.cpuEndUs[1] - record.cpuStartUs[1];
    if (record.cpuKnown && user >= 0 && system >= 0 && s.frames > 0)
        Append(line, &used, " | cpu per frame: user %.3f ms, system %.3f ms",
               user / 1000.0 / s.frames, system / 1000.0 / s.frames);
    else
        AppendText(line, &used, " | cpu per frame: unknown");
    ShellWriteLine(line);
}

// What would make a reader distrust the figures, said next to them.
static void WriteNotesLine(const char* name, const PhaseRecord& record, const FrameStats& s,
                           int backward)
{
    char line[kLineLength];
    int used = 0;
    line[0] = 0;
    AppendText(line, &used, "# frame notes | phase: ");
    AppendText(line, &used, name);
    int start = used;
    if (s.zeroFrames > backward)
        Append(line, &used, " | %.0f frames took no measurable time on the fine clock",
               s.zeroFrames - backward);
    if (backward > 0)
        Append(line, &used, " | the fine clock went back over %.0f frames: counted as no time",
               backward);
    if (s.stallFrames > 0)
        Append(line, &used, " | %.0f frames took over %.0f s: stalls, not drawing", s.stallFrames,
               kStallNs / 1e9);
    double fineMs = Ms(s.totalNs);
    double tickMs = record.elapsedMs;
    double gap = fineMs > tickMs ? fineMs - tickMs : tickMs - fineMs;
    if (gap > 50.0 + 0.1 * (fineMs > tickMs ? fineMs : tickMs))
        Append(line, &used, " | the fine clock (%.0f ms) and the tick (%.0f ms) disagree on the"
               " phase's time", fineMs, tickMs);
    if (!record.cpuKnown)
        AppendText(line, &used, " | the system gave no CPU times");
    if (used > start)
        ShellWriteLine(line);
}

// The frame times in whole microseconds, a hundred to a line, numbered from
// the phase's first frame.
static void WriteFrameTimes(const char* name, const long long* durationNs, int count)
{
    for (int first = 0; first < count; first += kFrameTimesPerLine) {
        char line[kLineLength];
        int used = 0;
        line[0] = 0;
        AppendText(line, &used, "# frame times us | phase: ");
        AppendText(line, &used, name);
        Append(line, &used, " | from: %.0f |", first + 1);
        for (int i = first; i < count && i < first + kFrameTimesPerLine; ++i)
            Append(line, &used, " %.0f", (double)((durationNs[i] + 500) / 1000));
        ShellWriteLine(line);
    }
}

void WriteSoftwareRendererLine()
{
    const char* software = SoftwareRendererName(GlText(GL_RENDERER));
    if (!software)
        return;
    char line[kLineLength];
    snprintf(line, sizeof line,
             "# software renderer: %s | the GL draws with this machine's CPU, not a graphics"
             " card: the figures measure the CPU, its memory and the GL's own code, and say"
             " nothing of any graphics card",
             software);
    ShellWriteLine(line);
}

void FormatPictureCheckedLine(char* text, int size)
{
    if (demo.pictureCheck == kPictureOk)
        snprintf(text, (size_t)size, "# picture checked: ok | scenes: %d of %d match",
                 demo.checkScenes, demo.checkScenes);
    else if (demo.pictureCheck == kPictureDiffers)
        snprintf(text, (size_t)size, "# picture checked: differs | scenes: %d of %d differ: %s",
                 demo.checkDiffering, demo.checkScenes, demo.checkDifferingNames);
    else
        snprintf(text, (size_t)size,
                 "# picture checked: not checked | start with --validate to check the picture"
                 " first");
}

void WriteFrameDistribution(const BenchPhase* phases, int count)
{
    ShellWriteLine("# frame record: every timed frame on the monotonic clock | 1% low: frames"
                   " per second over the slowest 1 % of frames (at least one frame), their"
                   " number over their summed time | 0.1% low: the same over the slowest 0.1 %");
    WriteSoftwareRendererLine();
    char checked[kLineLength];
    FormatPictureCheckedLine(checked, sizeof checked);
    ShellWriteLine(checked);
    for (int phase = 0; phase < count && phase < kRecordPhaseCount; ++phase) {
        const PhaseRecord& record = demo.phaseRecords[phase];
        int frames = record.stamped - 1;
        if (record.frames == 0 || frames != record.frames) {
            char line[kLineLength];
            snprintf(line, sizeof line,
                     "# frame notes | phase: %s | %d of %d frames on record: no distribution",
                     phases[phase].name, frames > 0 ? frames : 0, record.frames);
            ShellWriteLine(line);
            continue;
        }
        int backward = 0;
        FrameDurations(record.stampNs, frames, durations, &backward);
        FrameStats stats;
        ComputeFrameStats(durations, frames, sortedDurations, &stats);
        WriteSummaryLine(phases[phase].name, record, stats);
        WriteNotesLine(phases[phase].name, record, stats, backward);
        WriteFrameTimes(phases[phase].name, durations, frames);
    }
}
