#include "bench/benchmark.h"

#include <cstdio>
#include <cstring>

#include "bench/frame_record.h"
#include "bench/rates.h"
#include "geometry/vertex_array_range.h"
#include "render/renderer_info.h"
#include "state/build_info.h"
#include "state/demo_state.h"
#include "state/shell.h"
#include "state/tick_source.h"

void FormatRunHeader(char* text, int size)
{
    // "version" is the GL's; the program's own version follows at the end,
    // where readers of older headers do not look.
    snprintf(text, (size_t)size,
             "# renderer: %s | vendor: %s | version: %s | client: %dx%d | spheres: %d | build: %s"
             " | quarble: %s | commit: %s | build type: %s | heap: %s",
             GlText(GL_RENDERER), GlText(GL_VENDOR), GlText(GL_VERSION), demo.clientWidth,
             demo.clientHeight, demo.sphereCount, kShellBuildName, kQuarbleVersion,
             kQuarbleCommit, kQuarbleBuildType, ShellHeapBehaviour());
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

// The phases as their result lines name them: the short run's one, the long run's three.
static const char* const kShortPhaseNames[] = {"Quarble Marks (M Tri/Sec)"};
static const char* const kLongPhaseNames[] = {"Display List (TriStrips)",
                                              "Vertex Array (Triangles)",
                                              "SphereMap DL (TriStrips) 4 Lights"};

// Frames timed by the measuring states 3, 13 and 23, and their place in the record.
static int PhaseFrames(int measureState)
{
    return measureState == 23 ? 250 : 500;
}

static int PhaseIndex(int measureState)
{
    return measureState / 10;
}

// A run that ends before its results leaves no figure, and its frame record
// is no distribution of a whole phase: it says only what was cut, and where.
static void WriteCutShort(const char* cause)
{
    int kind = demo.benchRunning;
    demo.benchRunning = 0;
    int phases = kind == 3 ? 3 : 1;
    const char* const* names = kind == 3 ? kLongPhaseNames : kShortPhaseNames;
    int phase = 0;
    while (phase + 1 < phases && demo.phaseRecords[phase + 1].frames > 0)
        ++phase;
    int timed = PhaseFramesTimed(phase);
    const PhaseRecord& record = demo.phaseRecords[phase];
    if (record.frames > 0 && timed == record.frames && phase + 1 < phases) {
        ++phase;  // between phases: the next one was being set up or settling
        timed = 0;
    }
    char header[kRunHeaderLength];
    FormatRunHeader(header, sizeof header);
    ShellWriteLine(header);
    char line[kRunHeaderLength];
    if (demo.phaseRecords[phase].frames > 0 && timed < demo.phaseRecords[phase].frames)
        snprintf(line, sizeof line,
                 "# cut short | by: %s | run: %s | phase %d of %d: %s | timed: %d of %d frames"
                 " | written: no figure and no frame distribution for this run",
                 cause, kind == 3 ? "long" : "short", phase + 1, phases, names[phase], timed,
                 demo.phaseRecords[phase].frames);
    else
        snprintf(line, sizeof line,
                 "# cut short | by: %s | run: %s | phase %d of %d: %s | timed: none, settling"
                 " | written: no figure and no frame distribution for this run",
                 cause, kind == 3 ? "long" : "short", phase + 1, phases, names[phase]);
    ShellWriteLine(line);
}

static void SetArrayPath(int useArrays)
{
    demo.useVertexArrays = useArrays;
    SelectArrayBase();
    if (demo.varSupported)
        SetVarEnabled(useArrays);
}

static void SelectListForPhase()
{
    demo.currentList = demo.wireframe ? demo.listWire : demo.listPlain;
}

static void BeginPhase(int nextState, const char* caption)
{
    demo.benchPhaseTick = CurrentTick();
    demo.benchState = nextState;
    demo.overlayMode = 0;
    if (caption)
        ShellSetCaption(caption);
}

static void StartRun()
{
    if (demo.benchRunning)
        WriteCutShort("a new run ('b' or 'B')");
    ClearPhaseRecords();
    demo.benchRunning = demo.benchKind;
    if (demo.benchKind == 3) {
        SetArrayPath(0);
        SelectListForPhase();
        demo.lightCount = 1;
        demo.textureMode = 0;
        demo.immediateMode = 0;
        ShellSetCaption("DL TriStrips ...");
    } else {
        ShellSetCaption("Counting ...");
    }
    BeginPhase(2, nullptr);
}

static void Settle(int measureState)
{
    Tick now = CurrentTick();
    if (!((int)now > (int)(demo.benchPhaseTick + kSettleMs)))
        return;
    demo.benchPhaseTick = now;
    demo.benchStartFrame = demo.frameCount;
    demo.benchState = measureState;
    BeginPhaseRecord(PhaseIndex(measureState), PhaseFrames(measureState));
}

// Returns the frame rate once frames have been timed, else a negative value.
static float Measure(int frames)
{
    int phase = PhaseIndex(demo.benchState);
    StampPhaseFrame(phase, demo.frameCount - demo.benchStartFrame);
    if (demo.frameCount < demo.benchStartFrame + frames)
        return -1.0f;
    int elapsed = (int)(CurrentTick() - demo.benchPhaseTick);
    SetPhaseElapsed(phase, elapsed);
    return FramesPerSecond(frames, elapsed);
}

static void FormatResult(int line, const char* format, float rate)
{
    snprintf(demo.resultLines[line], kTextLineLength, format, TriangleFigure(rate));
}

static void FinishRun(int overlayMode, int captionLine)
{
    demo.benchState = 98;
    demo.overlayMode = overlayMode;
    ShellSetCaption(demo.resultLines[captionLine]);
    WriteResultToStdout(overlayMode == 5 ? 0 : captionLine, captionLine);
    if (demo.benchKind == 3)
        WriteFrameDistribution(kLongPhaseNames, 3);
    else
        WriteFrameDistribution(kShortPhaseNames, 1);
    demo.benchRunning = 0;
}

static void MeasureDisplayList()
{
    float rate = Measure(500);
    if (rate < 0)
        return;
    demo.rateFrames = rate;
    if (demo.benchKind == 3) {
        snprintf(demo.resultLines[0], kTextLineLength, "Quarble Marks (M Tri/Sec)");
        FormatResult(1, "%.3g Display List (TriStrips)", rate);
        demo.benchState = 11;
    } else {
        FormatResult(0, "%.3g Quarble Marks (M Tri/Sec)", rate);
        FinishRun(3, 0);
    }
}

static void MeasureVertexArray()
{
    float rate = Measure(500);
    if (rate < 0)
        return;
    demo.rateVertexArray = rate;
    FormatResult(2, "%.3g Vertex Array (Triangles)", rate);
    demo.benchState = 21;
}

static void MeasureSphereMap()
{
    float rate = Measure(250);
    if (rate < 0)
        return;
    demo.rateSphereMap = rate;
    FormatResult(3, "%.3g SphereMap DL (TriStrips) 4 Lights", rate);
    FinishRun(5, 3);
}

static void ConfigureVertexArray()
{
    SetArrayPath(1);
    BeginPhase(12, "VA Triangles ...");
}

static void ConfigureSphereMap()
{
    SetArrayPath(0);
    SelectListForPhase();
    demo.textureMode = 2;
    demo.lightCount = 4;
    BeginPhase(22, "DL SphereMap 4 Lights ...");
}

static void Leave()
{
    if (demo.benchRunning)
        WriteCutShort("the space key");
    demo.frameCount = 0;
    demo.fpsStartTick = CurrentTick();
    demo.benchState = 0;
}

void StepBenchmark()
{
    switch (demo.benchState) {
    case 1: StartRun(); break;
    case 2: Settle(3); break;
    case 3: MeasureDisplayList(); break;
    case 11: ConfigureVertexArray(); break;
    case 12: Settle(13); break;
    case 13: MeasureVertexArray(); break;
    case 21: ConfigureSphereMap(); break;
    case 22: Settle(23); break;
    case 23: MeasureSphereMap(); break;
    case 99: Leave(); break;
    default: break;
    }
}

void EndBenchmarkAtExit()
{
    if (demo.benchRunning)
        WriteCutShort("the end of the program (Esc, the menu or a closed window)");
}
