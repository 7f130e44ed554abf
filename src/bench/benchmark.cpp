#include "bench/benchmark.h"

#include <cstdio>
#include <cstring>

#include "bench/frame_advance.h"
#include "geometry/vertex_array_range.h"
#include "state/demo_state.h"
#include "state/tick_source.h"

static void SetCaption(HWND window, const char* text)
{
    SetWindowTextA(window, text);
}

static const char* GlText(GLenum name)
{
    const char* text = (const char*)glGetString(name);
    return text ? text : "";
}

// Which build wrote a figure: figures are compared across builds.
static const char* BuildName()
{
#if defined(_WIN64)
    return "win64";
#else
    return "win32";
#endif
}

void FormatRunHeader(char* text, int size)
{
    snprintf(text, (size_t)size,
             "# renderer: %s | vendor: %s | version: %s | client: %dx%d | spheres: %d | build: %s",
             GlText(GL_RENDERER), GlText(GL_VENDOR), GlText(GL_VERSION), demo.clientWidth,
             demo.clientHeight, demo.sphereCount, BuildName());
}

static void WriteLine(HANDLE out, const char* text)
{
    char line[kRunHeaderLength + 2];
    int length = snprintf(line, sizeof line, "%s\n", text);
    if (length >= (int)sizeof line)
        length = (int)sizeof line - 1;
    DWORD written = 0;
    if (length > 0)
        WriteFile(out, line, (DWORD)length, &written, nullptr);
}

// A score lost in a caption is lost for good: results also go to the
// program's standard output, when it was started with one, after a line that
// says what produced them. WriteFile keeps no buffer, so nothing is left to
// flush; FlushFileBuffers on a pipe would wait until the reader has taken
// everything, freezing the window meanwhile.
static void WriteResultToStdout(int firstLine, int lastLine)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || GetFileType(out) == FILE_TYPE_UNKNOWN)
        return;
    char header[kRunHeaderLength];
    FormatRunHeader(header, sizeof header);
    WriteLine(out, header);
    for (int i = firstLine; i <= lastLine; ++i)
        WriteLine(out, demo.resultLines[i]);
}

static void SetArrayPath(HWND window, int useArrays)
{
    demo.useVertexArrays = useArrays;
    SelectArrayBase();
    if (demo.varSupported)
        SetVarEnabled(window, useArrays);
}

static void SelectListForPhase()
{
    demo.currentList = demo.wireframe ? demo.listWire : demo.listPlain;
}

static void BeginPhase(HWND window, int nextState, const char* caption)
{
    demo.benchPhaseTick = CurrentTick();
    demo.benchState = nextState;
    demo.overlayMode = 0;
    if (caption)
        SetCaption(window, caption);
}

static void StartRun(HWND window)
{
    if (demo.benchKind == 3) {
        SetArrayPath(window, 0);
        SelectListForPhase();
        demo.lightCount = 1;
        demo.textureMode = 0;
        demo.immediateMode = 0;
        SetCaption(window, "DL TriStrips ...");
    } else {
        SetCaption(window, "Counting ...");
    }
    BeginPhase(window, 2, nullptr);
}

static void Settle(int measureState)
{
    DWORD now = CurrentTick();
    if (!((int)now > (int)(demo.benchPhaseTick + kSettleMs)))
        return;
    demo.benchPhaseTick = now;
    demo.benchStartFrame = demo.frameCount;
    demo.benchState = measureState;
}

// Returns the frame rate once frames have been timed, else a negative value.
static float Measure(int frames)
{
    if (demo.frameCount < demo.benchStartFrame + frames)
        return -1.0f;
    int elapsed = (int)(CurrentTick() - demo.benchPhaseTick);
    return FramesPerSecond(frames, elapsed);
}

static void FormatResult(int line, const char* format, float rate)
{
    snprintf(demo.resultLines[line], kTextLineLength, format, TriangleFigure(rate));
}

static void FinishRun(HWND window, int overlayMode, int captionLine)
{
    demo.benchState = 98;
    demo.overlayMode = overlayMode;
    SetCaption(window, demo.resultLines[captionLine]);
    WriteResultToStdout(overlayMode == 5 ? 0 : captionLine, captionLine);
}

static void MeasureDisplayList(HWND window)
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
        FinishRun(window, 3, 0);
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

static void MeasureSphereMap(HWND window)
{
    float rate = Measure(250);
    if (rate < 0)
        return;
    demo.rateSphereMap = rate;
    FormatResult(3, "%.3g SphereMap DL (TriStrips) 4 Lights", rate);
    FinishRun(window, 5, 3);
}

static void ConfigureVertexArray(HWND window)
{
    SetArrayPath(window, 1);
    BeginPhase(window, 12, "VA Triangles ...");
}

static void ConfigureSphereMap(HWND window)
{
    SetArrayPath(window, 0);
    SelectListForPhase();
    demo.textureMode = 2;
    demo.lightCount = 4;
    BeginPhase(window, 22, "DL SphereMap 4 Lights ...");
}

static void Leave()
{
    demo.frameCount = 0;
    demo.fpsStartTick = CurrentTick();
    demo.benchState = 0;
}

void StepBenchmark(HWND window)
{
    switch (demo.benchState) {
    case 1: StartRun(window); break;
    case 2: Settle(3); break;
    case 3: MeasureDisplayList(window); break;
    case 11: ConfigureVertexArray(window); break;
    case 12: Settle(13); break;
    case 13: MeasureVertexArray(); break;
    case 21: ConfigureSphereMap(window); break;
    case 22: Settle(23); break;
    case 23: MeasureSphereMap(window); break;
    case 99: Leave(); break;
    default: break;
    }
}
