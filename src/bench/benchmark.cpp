#include "bench/benchmark.h"

#include <cstdio>
#include <cstring>

#include "bench/frame_log.h"
#include "bench/frame_record.h"
#include "bench/rates.h"
#include "geometry/vertex_array_range.h"
#include "render/renderer_info.h"
#include "state/build_info.h"
#include "state/demo_state.h"
#include "state/shell.h"
#include "state/shell_gl.h"
#include "state/tick_source.h"

// What the swaps of the run waited for, in the run header's words.
static const char* SwapIntervalText(char* text, int size)
{
    int interval = demo.swapInterval;
    if (interval == 0)
        snprintf(text, (size_t)size, "0");
    else if (interval > 0 && demo.keepSwapInterval)
        snprintf(text, (size_t)size, "%d, the driver's (--vsync): the display's refresh caps the"
                 " figures", interval);
    else if (interval > 0)
        snprintf(text, (size_t)size, "%d, 0 refused: the display's refresh caps the figures",
                 interval);
    else if (interval == kSwapNoSwap)
        snprintf(text, (size_t)size, "none, frames are not swapped");
    else if (interval == kSwapUnreadable)
        snprintf(text, (size_t)size, "%s, not readable", demo.keepSwapInterval ? "the driver's (--vsync)"
                                                                            : "0 asked");
    else
        snprintf(text, (size_t)size, "not offered, the driver's: the display's refresh may cap the"
                 " figures");
    return text;
}

// The caption the window shows from its next step; a program with no window
// keeps it unshown.
static void SetCaption(const char* text)
{
    snprintf(demo.caption, sizeof demo.caption, "%s", text);
}

void FormatRunHeader(char* text, int size)
{
    char swap[128];
    // "version" is the GL's; the program's own version follows at the end,
    // where readers of older headers do not look.
    snprintf(text, (size_t)size,
             "# renderer: %s | vendor: %s | version: %s | client: %dx%d | spheres: %d | build: %s"
             " | quarble: %s | commit: %s | build type: %s | heap: %s | swap interval: %s",
             GlText(GL_RENDERER), GlText(GL_VENDOR), GlText(GL_VERSION), demo.clientWidth,
             demo.clientHeight, demo.settings.sphereCount, kShellBuildName, kQuarbleVersion,
             kQuarbleCommit, kQuarbleBuildType, ShellHeapBehaviour(),
             SwapIntervalText(swap, sizeof swap));
}

// A score lost in a caption is lost for good: results also go to standard
// output, when there is one, after a line that says what produced them.
static void WriteResultToStdout(int firstLine, int lastLine)
{
    char header[kRunHeaderLength];
    FormatRunHeader(header, sizeof header);
    ShellWriteLine(header);
    for (int i = firstLine; i <= lastLine; ++i)
        ShellWriteLine(demo.resultLines[i]);
}

// The kind of the run under way: one started without a kind runs as a short one.
static int RunKind(int kind)
{
    return kind == kBenchLong ? kBenchLong : kBenchShort;
}

// A run that ends before its results leaves no figure, and its frame record
// is no distribution of a whole phase: it says only what was cut, and where.
static void WriteCutShort(const char* cause)
{
    int kind = RunKind(demo.benchRunning);
    demo.benchRunning = 0;
    int phases = PhaseCountOf(kind);
    int phase = 0;
    while (phase + 1 < phases && demo.phaseRecords[phase + 1].frames > 0)
        ++phase;
    int timed = PhaseFramesTimed(phase);
    const PhaseRecord& record = demo.phaseRecords[phase];
    if (record.frames > 0 && timed == record.frames && phase + 1 < phases) {
        ++phase;  // between phases: the next one was being set up or settling
        timed = 0;
    }
    const char* name = PhaseOfRun(kind, phase).name;
    const char* run = kind == kBenchLong ? "long" : "short";
    char header[kRunHeaderLength];
    FormatRunHeader(header, sizeof header);
    ShellWriteLine(header);
    char line[kRunHeaderLength];
    if (demo.phaseRecords[phase].frames > 0 && timed < demo.phaseRecords[phase].frames)
        snprintf(line, sizeof line,
                 "# cut short | by: %s | run: %s | phase %d of %d: %s | timed: %d of %d frames"
                 " | written: no figure and no frame distribution for this run",
                 cause, run, phase + 1, phases, name, timed, demo.phaseRecords[phase].frames);
    else
        snprintf(line, sizeof line,
                 "# cut short | by: %s | run: %s | phase %d of %d: %s | timed: none, settling"
                 " | written: no figure and no frame distribution for this run",
                 cause, run, phase + 1, phases, name);
    ShellWriteLine(line);
}

static void SetArrayPath(int useArrays)
{
    demo.settings.useVertexArrays = useArrays;
    SelectArrayBase();
    if (demo.varSupported)
        SetVarEnabled(useArrays);
}

static void SetIfNamed(int* setting, int value)
{
    if (value != kKeepSetting)
        *setting = value;
}

void SetUpPhase(const BenchPhase& phase)
{
    if (phase.useVertexArrays != kKeepSetting)
        SetArrayPath(phase.useVertexArrays);
    if (phase.useVertexArrays == 0)
        demo.currentList = demo.settings.wireframe ? demo.listWire : demo.listPlain;
    SetIfNamed(&demo.settings.immediateMode, phase.immediateMode);
    SetIfNamed(&demo.settings.lightCount, phase.lightCount);
    SetIfNamed(&demo.settings.textureMode, phase.textureMode);
}

// The phase's set-up state: its scene and caption, then the settle begins.
static void BeginPhase(const BenchPhase& phase)
{
    SetUpPhase(phase);
    SetCaption(phase.caption);
    demo.benchPhaseTick = CurrentTick();
    demo.benchState = phase.settleState;
    demo.settings.overlayMode = kOverlayNone;
}

static void StartRun()
{
    if (demo.benchRunning)
        WriteCutShort("a new run ('b' or 'B')");
    ClearPhaseRecords();
    demo.benchRunning = demo.benchKind;
}

static void Settle(const BenchPhase& phase, int place)
{
    Tick now = CurrentTick();
    if (!((int)now > (int)(demo.benchPhaseTick + kSettleMs)))
        return;
    demo.benchPhaseTick = now;
    demo.benchStartFrame = demo.frameCount;
    demo.benchState = phase.measureState;
    BeginPhaseRecord(place, phase.frames);
}

// Where the figure of each place in a run is kept: the first shares its
// field with the frame-rate counter.
static float* RateOfPlace(int place)
{
    if (place == 1)
        return &demo.rateVertexArray;
    if (place == 2)
        return &demo.rateSphereMap;
    return &demo.rateFrames;
}

static void FinishRun(const BenchPhase& last)
{
    demo.benchState = kBenchShowingResults;
    demo.settings.overlayMode = last.kind == kBenchLong ? kOverlayLongResults : kOverlayShortResult;
    SetCaption(demo.resultLines[last.resultLine]);
    WriteResultToStdout(0, last.resultLine);
    WriteFrameDistribution(&PhaseOfRun(last.kind, 0), PhaseCountOf(last.kind));
    WriteFrameLogs(&PhaseOfRun(last.kind, 0), PhaseCountOf(last.kind));
    demo.benchRunning = 0;
}

// Once the phase's frames are timed: its figure, then the next phase or the results.
static void Measure(const BenchPhase& phase, int place)
{
    StampPhaseFrame(place, demo.frameCount - demo.benchStartFrame);
    Tick now = CurrentTick();
    NotePhaseTick(place, now);
    if (demo.frameCount < demo.benchStartFrame + phase.frames)
        return;
    int elapsed = (int)(now - demo.benchPhaseTick);
    int rounds = PhaseRounds(place);
    if (elapsed < kShortestPhaseMs && rounds < kMostPhaseRounds) {
        demo.benchStartFrame = demo.frameCount;
        BeginPhaseRound(place);
        return;
    }
    SetPhaseElapsed(place, elapsed);
    float rate = FramesPerSecond(phase.frames * rounds, elapsed);
    *RateOfPlace(place) = rate;
    if (phase.kind == kBenchLong && place == 0)
        snprintf(demo.resultLines[0], kTextLineLength, "%s", kLongRunHeading);
    snprintf(demo.resultLines[phase.resultLine], kTextLineLength, phase.resultText,
             TriangleFigure(rate));
    if (place + 1 < PhaseCountOf(phase.kind))
        demo.benchState = PhaseOfRun(phase.kind, place + 1).setUpState;
    else
        FinishRun(phase);
}

static void Leave()
{
    if (demo.benchRunning)
        WriteCutShort("the space key");
    demo.frameCount = 0;
    demo.fpsStartTick = CurrentTick();
    demo.fpsFramesWaiting = 0;
    demo.benchState = kBenchIdle;
}

static int IsStateOf(const BenchPhase& phase, int state)
{
    return state == phase.setUpState || state == phase.settleState || state == phase.measureState;
}

// The phase a state belongs to, the run under way's own first: the long
// run's later states step the same whatever kind was asked for. Null for a
// state of no phase.
static const BenchPhase* PhaseOfState(int state, int* place)
{
    int kind = RunKind(demo.benchKind);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kBenchPhaseCount; ++i) {
            const BenchPhase& phase = kBenchPhases[i];
            if ((phase.kind == kind) == (pass == 0) && IsStateOf(phase, state)) {
                *place = i - FirstPhaseOf(phase.kind);
                return &phase;
            }
        }
    }
    return nullptr;
}

void StepBenchmark()
{
    int state = demo.benchState;
    if (state == kBenchLeave) {
        Leave();
        return;
    }
    int place = 0;
    const BenchPhase* phase = PhaseOfState(state, &place);
    if (!phase)
        return;
    if (state == kBenchStart)
        StartRun();
    if (state == phase->setUpState)
        BeginPhase(*phase);
    else if (state == phase->settleState)
        Settle(*phase, place);
    else
        Measure(*phase, place);
}

void EndBenchmarkAtExit()
{
    if (demo.benchRunning)
        WriteCutShort("the end of the program (Esc, the menu or a closed window)");
}
