/*
 * Times the frames of each benchmark phase and, once a run has finished, writes how those times
 * are spread to standard output. While a phase is measured, the benchmark opens its record, adds a
 * stamp and a tick reading per frame, starts further rounds if the phase was too short, and
 * finally stores the elapsed tick time. Records live in demo.phaseRecords, indexed by the phase's
 * place in the run; a round of N frames needs N + 1 stamps, the first being its start. Reporting
 * turns the stamps of each complete record into durations, then statistics, and prints a summary,
 * notes and the single times.
 */
#include "bench/frame_record.h"

#include <cstdarg>
#include <cstdio>

#include "bench/frame_pacing.h"
#include "bench/frame_stats.h"
#include "bench/rates.h"
#include "render/renderer_info.h"
#include "state/demo_state.h"
#include "state/format_check.h"
#include "state/shell.h"
#include "state/tick_source.h"

// Long enough for a hundred frame times of up to seven digits and the label.
const int kLineLength = 1000;
const long long kNsPerUs = 1000;
const double kUsPerMs = 1000.0;
const long long kNsPerSecond = 1000000000;

// A phase's durations and their sorted copy: made here, before any frame is
// timed, and used only after the run.
static long long durations[kRecordFrameCapacity];
static long long sortedDurations[kRecordFrameCapacity];

// Must come before a run's first phase. A zero frame count marks a phase that has not begun, which
// is how WriteCutShort finds the last phase reached, so counts left from an earlier run would
// mislead it.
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

// Called when the settle time is over. Stamp 0 is the start of the first frame, so stamped begins
// at 1 and stays one ahead of the number of frames timed.
void BeginPhaseRecord(int phase, int frames)
{
    if (!ValidPhase(phase))
        return;
    PhaseRecord& record = demo.phaseRecords[phase];
    // A longer phase is recorded only up to the capacity; StampPhaseFrame drops the frames after
    // that.
    record.frames = frames < kRecordFrameCapacity ? frames : kRecordFrameCapacity;
    record.elapsedMs = 0;
    // Read just before the first stamp, as the end times are read just after the last, so the CPU
    // span encloses the timed frames.
    record.cpuKnown = CurrentCpuTimes(&record.cpuStartUs[0], &record.cpuStartUs[1]);
    record.stampNs[0] = CurrentFineNs();
    record.stamped = 1;
    record.rounds = 1;
    record.firstStartNs = record.stampNs[0];
    record.tickStepMs = 0;
    record.lastTick = CurrentTick();
}

void BeginPhaseRound(int phase)
{
    if (!ValidPhase(phase))
        return;
    PhaseRecord& record = demo.phaseRecords[phase];
    if (record.stamped != record.frames + 1)
        return;  // only after a whole round
    // The last stamp of the old round becomes the start of the new one, so no time falls between
    // rounds. The old durations are then overwritten, while firstStartNs and the CPU start times
    // still mark the start of the whole phase.
    record.stampNs[0] = record.stampNs[record.frames];
    record.stamped = 1;
    record.rounds += 1;
}

int PhaseRounds(int phase)
{
    return ValidPhase(phase) ? demo.phaseRecords[phase].rounds : 0;
}

// Keeps the smallest forward step seen between frames as a measure of how coarse the tick is.
// Readings of 100, 100, 116 and 147 give steps of 0, 16 and 31, so tickStepMs ends at 16; it stays
// 0 if the tick never moved.
void NotePhaseTick(int phase, Tick now)
{
    if (!ValidPhase(phase))
        return;
    PhaseRecord& record = demo.phaseRecords[phase];
    int step = (int)(now - record.lastTick);
    if (step > 0 && (record.tickStepMs == 0 || step < record.tickStepMs))
        record.tickStepMs = step;
    record.lastTick = now;
}

// Here timed is the number of frames finished in the current round. Right after BeginPhaseRecord a
// call with 0 is ignored, 1 is stored, and a 3 following that 1 is dropped.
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
    // Each round's end overwrites the CPU end times of the one before, so they close the whole
    // phase. A failed reading clears cpuKnown, and later rounds do not try again.
    if (timed == record.frames && record.cpuKnown)
        record.cpuKnown = CurrentCpuTimes(&record.cpuEndUs[0], &record.cpuEndUs[1]);
}

// Measure passes the tick time since the phase began, which spans its rounds, before the report
// compares it with the fine clock.
void SetPhaseElapsed(int phase, int elapsedMs)
{
    if (ValidPhase(phase))
        demo.phaseRecords[phase].elapsedMs = elapsedMs;
}

// Counts the current round only: 41 stamps mean 40 frames. The result is 0 both for an invalid
// index and for a phase not begun.
int PhaseFramesTimed(int phase)
{
    if (!ValidPhase(phase) || demo.phaseRecords[phase].stamped == 0)
        return 0;
    return demo.phaseRecords[phase].stamped - 1;
}

// A line of output as it is built: never written past its end, and cut
// short rather than overrun.
struct OutputLine {
    char text[kLineLength];
    // Characters before the terminator, at most kLineLength - 1; the next append starts here.
    int used;
};

static void BeginLine(OutputLine* line)
{
    line->text[0] = '\0';
    line->used = 0;
}

static void AppendFormat(OutputLine* line, const char* format, ...) QUARBLE_PRINTF_FORMAT(2, 3);

static void AppendFormat(OutputLine* line, const char* format, ...)
{
    if (line->used >= kLineLength - 1)
        return;
    va_list arguments;
    va_start(arguments, format);
    int n = vsnprintf(line->text + line->used, (size_t)(kLineLength - line->used), format,
                      arguments);
    va_end(arguments);
    // vsnprintf returns the length it wanted, not what fitted. With 990 used and 25 wanted, used
    // becomes 999, the terminator's place, and later appends return at once.
    if (n > 0)
        line->used += n < kLineLength - line->used ? n : kLineLength - 1 - line->used;
}

static void AppendText(OutputLine* line, const char* text)
{
    AppendFormat(line, "%s", text);
}

static double Ms(long long ns)
{
    return ns / 1e6;
}

// A rate in the line, or "n/a" where no time was measured.
static void AppendRate(OutputLine* line, const char* label, double fps)
{
    AppendText(line, label);
    if (fps > 0.0)
        AppendFormat(line, "%.4g fps", fps);
    else
        AppendText(line, "n/a (no measurable time)");
}

// The phase's frames and fine-clock time over all its rounds, each of as
// many frames as the last, whose stamps are on record.
static int PhaseFrames(const PhaseRecord& record, const FrameStats& s)
{
    return record.rounds * s.frames;
}

// With several rounds only the last one's stamps remain, so the total runs from the saved first
// start to the final stamp.
static long long PhaseFineNs(const PhaseRecord& record, const FrameStats& s)
{
    return record.rounds > 1 ? record.stampNs[s.frames] - record.firstStartNs : s.totalNs;
}

static void WriteSummaryLine(const char* name, const PhaseRecord& record, const FrameStats& s)
{
    OutputLine line;
    BeginLine(&line);
    AppendFormat(&line, "# frames | phase: %s | frames: %d | median: %.3f ms", name, s.frames,
                 Ms(s.medianNs));
    double medianFps = RateOfFrameNs(s.medianNs);
    if (medianFps > 0.0)
        AppendFormat(&line, " | median frame: %.4g M Tri/Sec",
                     (double)TriangleFigure((float)medianFps));
    else
        AppendText(&line, " | median frame: n/a");
    AppendRate(&line, " | median rate: ", medianFps);
    AppendFormat(&line, " | p90: %.3f ms | p99: %.3f ms", Ms(s.p90Ns), Ms(s.p99Ns));
    AppendFormat(&line, " | max: %.3f ms", Ms(s.maxNs));
    AppendRate(&line, " | 1% low: ", s.low1Fps);
    AppendRate(&line, " | 0.1% low: ", s.low01Fps);
    // Over every round of the phase: its CPU times span them all.
    long long user = record.cpuEndUs[0] - record.cpuStartUs[0];
    long long system = record.cpuEndUs[1] - record.cpuStartUs[1];
    int frames = PhaseFrames(record, s);
    // The CPU differences mean something only when cpuKnown is set; a negative one also counts as
    // unknown.
    if (record.cpuKnown && user >= 0 && system >= 0 && frames > 0)
        AppendFormat(&line, " | cpu per frame: user %.3f ms, system %.3f ms",
                     user / kUsPerMs / frames, system / kUsPerMs / frames);
    else
        AppendText(&line, " | cpu per frame: unknown");
    ShellWriteLine(line.text);
}

// The process's CPU time (user and system) per frame over the phase, or -1
// when the system did not say.
static long long CpuPerFrameNs(const PhaseRecord& record, int frames)
{
    long long us = record.cpuEndUs[0] - record.cpuStartUs[0] + record.cpuEndUs[1] -
                   record.cpuStartUs[1];
    if (!record.cpuKnown || us < 0 || frames <= 0)
        return -1;
    // User 6000 us and system 2000 us over 4 frames give 8000 * 1000 / 4 = 2000000 ns. Multiplying
    // before dividing keeps fractions of a microsecond.
    return us * kNsPerUs / frames;
}

// What would make a reader distrust the figures, said next to them.
static void WriteNotesLine(const char* name, const PhaseRecord& record, const FrameStats& s,
                           int backward)
{
    OutputLine line;
    BeginLine(&line);
    AppendFormat(&line, "# frame notes | phase: %s", name);
    // Marks the end of the label, so that a phase with nothing to note writes no line.
    int start = line.used;
    // Frames over which the clock went back are among the zero ones and get their own note: 5 zero
    // frames with 2 backward are reported here as 3.
    if (s.zeroFrames > backward)
        AppendFormat(&line, " | %d frames took no measurable time on the fine clock",
                     s.zeroFrames - backward);
    if (backward > 0)
        AppendFormat(&line, " | the fine clock went back over %d frames: counted as no time",
                     backward);
    if (s.stallFrames > 0)
        AppendFormat(&line, " | %d frames took over %lld s: stalls, not drawing", s.stallFrames,
                     kStallNs / kNsPerSecond);
    if (record.rounds > 1)
        AppendFormat(&line, " | timed in %d rounds of %d frames, to last %d ms on the tick:"
                     " %d frames in %.3f ms on the fine clock, %d ms on the tick; the frame"
                     " times are the last round's", record.rounds, s.frames, kShortestPhaseMs,
                     PhaseFrames(record, s), Ms(PhaseFineNs(record, s)), record.elapsedMs);
    if (record.tickStepMs == 0)
        AppendText(&line, " | the tick did not move between frames: the figure's time is one"
                   " step of it at most");
    else if (record.tickStepMs * 100 > record.elapsedMs)
        AppendFormat(&line, " | the tick steps %d ms, over 1 %% of the phase's %d ms on it",
                     record.tickStepMs, record.elapsedMs);
    double fineMs = Ms(PhaseFineNs(record, s));
    double tickMs = record.elapsedMs;
    double gap = fineMs > tickMs ? fineMs - tickMs : tickMs - fineMs;
    // The clocks may differ by 50 ms plus a tenth of the longer time. At 1200 ms against 1000 ms
    // the gap of 200 exceeds 170 and is noted; at 1100 against 1000 it is not.
    if (gap > 50.0 + 0.1 * (fineMs > tickMs ? fineMs : tickMs))
        AppendFormat(&line, " | the fine clock (%.0f ms) and the tick (%d ms) disagree on the"
                     " phase's time", fineMs, record.elapsedMs);
    if (!record.cpuKnown)
        AppendText(&line, " | the system gave no CPU times");
    long long cpuNs = CpuPerFrameNs(record, PhaseFrames(record, s));
    // A cpuNs of -1 leaves the verdict to the spread of the frame times alone.
    int refresh = PacedRefreshRate(s, cpuNs);
    if (refresh > 0) {
        AppendFormat(&line, " | paced by the display: frames of %.3f ms, a %d Hz refresh's period",
                     Ms(s.medianNs), refresh);
        if (cpuNs >= 0)
            AppendFormat(&line, ", while the CPU was busy %.3f ms a frame", Ms(cpuNs));
        AppendText(&line, ": the refresh rate set this figure, not the GL");
    }
    if (line.used > start)
        ShellWriteLine(line.text);
}

// The frame times in whole microseconds, rounded to the nearest, a hundred
// to a line, numbered from the phase's first frame.
static void WriteFrameTimes(const char* name, const long long* durationNs, int count)
{
    for (int first = 0; first < count; first += kFrameTimesPerLine) {
        OutputLine line;
        BeginLine(&line);
        AppendFormat(&line, "# frame times us | phase: %s | from: %d |", name, first + 1);
        // Adding half a microsecond before the integer division rounds: 1499 ns prints as 1 and
        // 1500 ns as 2.
        for (int i = first; i < count && i < first + kFrameTimesPerLine; ++i)
            AppendFormat(&line, " %lld", (durationNs[i] + kNsPerUs / 2) / kNsPerUs);
        ShellWriteLine(line.text);
    }
}

// Writes at most one line, and none for a renderer neither lookup recognises. The null check
// returns first, so a name both would match is reported as null.
void WriteRendererKindLine()
{
    char line[kLineLength];
    const char* null = NullRendererName(GlText(GL_RENDERER));
    if (null) {
        snprintf(line, sizeof line,
                 "# null renderer: %s | the GL draws nothing: the figures measure only this"
                 " program and the GL's own code, and say nothing of any drawing or graphics card",
                 null);
        ShellWriteLine(line);
        return;
    }
    const char* software = SoftwareRendererName(GlText(GL_RENDERER));
    if (!software)
        return;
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

// Here phases must start at the run's first phase, because the same index selects the name and the
// record.
void WriteFrameDistribution(const BenchPhase* phases, int count)
{
    ShellWriteLine("# frame record: every timed frame on the monotonic clock | 1% low: frames"
                   " per second over the slowest 1 % of frames (at least one frame), their"
                   " number over their summed time | 0.1% low: the same over the slowest 0.1 %");
    WriteRendererKindLine();
    char checked[kLineLength];
    FormatPictureCheckedLine(checked, sizeof checked);
    ShellWriteLine(checked);
    for (int phase = 0; phase < count && phase < kRecordPhaseCount; ++phase) {
        const PhaseRecord& record = demo.phaseRecords[phase];
        int frames = record.stamped - 1;
        // A phase never begun has no stamps, which makes frames -1; the message shows that as 0.
        if (record.frames == 0 || frames != record.frames) {
            char line[kLineLength];
            snprintf(line, sizeof line,
                     "# frame notes | phase: %s | %d of %d frames on record: no distribution",
                     phases[phase].name, frames > 0 ? frames : 0, record.frames);
            ShellWriteLine(line);
            continue;
        }
        int backward = 0;
        // The duration buffers are shared by the phases, so each phase must be written out before
        // the next is computed. WriteFrameTimes gets the unsorted array, which keeps the times in
        // frame order.
        FrameDurations(record.stampNs, frames, durations, &backward);
        FrameStats stats;
        ComputeFrameStats(durations, frames, sortedDurations, &stats);
        WriteSummaryLine(phases[phase].name, record, stats);
        WriteNotesLine(phases[phase].name, record, stats, backward);
        WriteFrameTimes(phases[phase].name, durations, frames);
    }
}
