// "-steps" says where the difference goes: per phase it draws, in turn, the
// bare frame, the bare frame with one of the program's per-frame steps added
// (each step as the program's frame makes it), and the program's frame, and
// prints per variant
//   step PHASE VARIANT frames N wall_us W extra_wall_us X se E
//        extra_busy_us X se E direct_us D se E extra_draw_us X se E extra_cpu_us C
// the mean wall time per frame; what the variant adds to the bare frame in
// wall time and in busy time (the frame without its wait for the
// rasterizer, whose work is the same in every variant and whose scatter is
// most of the frame's), each with its standard error; the time spent in the
// step's own calls ("direct"); what it adds to sending the spheres (the GL
// checks changed state at the first draw); and the drawing thread's added
// CPU time (coarse under Wine). "-steps N" draws N frames per variant
// (1 to 200; 200 without N).
#include "bare_modes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "bare_window.h"
#include "bench/benchmark.h"
#include "bench/frame_advance.h"
#include "program_frame.h"
#include "render/frame.h"
#include "render/lights.h"
#include "render/overlay_text.h"
#include "render/texture.h"
#include "state/demo_state.h"
#include "state/shell.h"
#include "state/shell_gl.h"

const int kStepRounds = 200;  // frames per variant and phase, at most

// What "-steps" adds to the bare frame, one at a time; the last is the
// program's whole frame.
enum Variant {
    kVariantBare,
    kVariantPaintPair,
    kVariantFrameState,
    kVariantLights,
    kVariantTexture,
    kVariantOverlay,
    kVariantAdvance,
    kVariantBenchmarkStep,
    kVariantMessageCheck,
    kVariantSphereCalls,
    kVariantProgram,
    kVariantCount
};

const char* const kVariantNames[kVariantCount] = {
    "bare", "paint_pair", "frame_state", "lights", "texture",
    "overlay", "advance", "benchmark_step", "message_check", "sphere_calls", "program"};

// The plain state the program's frame sets again every frame, besides the
// lights and the texture: projection and viewport, draw buffer, shading,
// dither, clear values, depth test, culling, fog, alpha test. Lighting goes
// off and on again as it does in the program's frame.
static void SetFrameState()
{
    LoadProjection();
    glDrawBuffer(GL_BACK);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);
    glEnable(GL_DITHER);
    glClearColor(0, 0, 0, 1);
    glClearDepth(20.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_FOG);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NEVER, 0);
}

// Where one variant frame's time went, seconds.
struct FrameParts {
    double busy;  // all but the wait for the rasterizer (the whole frame for the program's)
    double step;  // in the calls of the added step
    double draw;  // clearing and sending the spheres
    double swap;  // the swap, or the end of the paint pair, after the rasterizer finished
};

// Runs the added step's calls before the spheres; returns the time they took.
static double StepBeforeDraw(int variant)
{
    double start = BareSeconds();
    switch (variant) {
    case kVariantMessageCheck: BareMessageCheck(); break;
    case kVariantAdvance: AdvanceFrame(); break;  // the animation step, then the benchmark's
    case kVariantBenchmarkStep: StepBenchmark(); break;
    case kVariantPaintPair: ShellBeginFrame(); break;
    case kVariantFrameState: SetFrameState(); break;
    case kVariantLights:
        glEnable(GL_LIGHTING);
        ApplyLightCount();
        break;
    case kVariantTexture:
        if (bare.sphereMap) {
            glEnable(GL_TEXTURE_2D);
            SetupTexture(2);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        break;
    default: break;
    }
    return BareSeconds() - start;
}

static double StepAfterDraw(int variant)
{
    double start = BareSeconds();
    if (variant == kVariantTexture && bare.sphereMap)
        glDisable(GL_TEXTURE_2D);
    if (variant == kVariantOverlay) {
        float halfWidth = 1.0f;
        float halfHeight = 1.0f;
        FrustumHalfExtents(bare.clientWidth, bare.clientHeight, &halfWidth, &halfHeight);
        DrawOverlayText(halfWidth, halfHeight);
    }
    return BareSeconds() - start;
}

// The bare frame with one of the program's steps added where the program
// makes it; the program's own frame for the last variant, which cannot be
// taken apart.
static int RunVariantFrame(int variant, FrameParts* parts)
{
    double start = BareSeconds();
    memset(parts, 0, sizeof *parts);
    if (variant == kVariantProgram) {
        int ok = RunProgramFrame();
        parts->busy = BareSeconds() - start;
        return ok;
    }
    if (!BarePumpMessages())
        return 0;
    StepAnimation();
    parts->step = StepBeforeDraw(variant);
    double drawStart = BareSeconds();
    DrawSpheresBare(variant == kVariantSphereCalls);
    parts->draw = BareSeconds() - drawStart;
    parts->step += StepAfterDraw(variant);
    double calls = BareSeconds() - start;
    glFinish();
    double swapStart = BareSeconds();
    if (variant == kVariantPaintPair)
        ShellEndFrame(1);
    else
        BareSwapBuffers();
    parts->swap = BareSeconds() - swapStart;
    parts->busy = calls + parts->swap;
    return 1;
}

struct VariantTimes {
    double wallMs[kStepRounds];  // per frame
    double busyMs[kStepRounds];  // per frame, FrameParts in milliseconds
    double stepMs[kStepRounds];
    double drawMs[kStepRounds];
    double swapMs[kStepRounds];
    double cpuMs;                // all frames
    int frames;
};

static VariantTimes variantTimes[kVariantCount];

static double Mean(const double* values, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    return count > 0 ? sum / count : 0.0;
}

static double Variance(const double* values, int count)
{
    if (count < 2)
        return 0.0;
    double mean = Mean(values, count);
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (values[i] - mean) * (values[i] - mean);
    return sum / (count - 1);
}

// The difference of two means in microseconds, and its standard error.
static double ExtraUs(const double* a, const double* b, int count, double* error)
{
    *error = count > 0 ? 1000.0 * sqrt((Variance(a, count) + Variance(b, count)) / count) : 0.0;
    return 1000.0 * (Mean(a, count) - Mean(b, count));
}

// The step's own calls; for the paint pair, less the swap it makes in the
// bare frame's place.
static double DirectUs(int variant, int count, double* error)
{
    const VariantTimes& t = variantTimes[variant];
    if (variant != kVariantPaintPair) {
        *error = count > 0 ? 1000.0 * sqrt(Variance(t.stepMs, count) / count) : 0.0;
        return 1000.0 * Mean(t.stepMs, count);
    }
    double combined[kStepRounds];
    for (int i = 0; i < count; ++i)
        combined[i] = t.stepMs[i] + t.swapMs[i];
    return ExtraUs(combined, variantTimes[kVariantBare].swapMs, count, error);
}

static void PrintSteps(const Phase& phase)
{
    const VariantTimes& base = variantTimes[kVariantBare];
    int n = base.frames;
    for (int v = 0; v < kVariantCount; ++v) {
        const VariantTimes& t = variantTimes[v];
        double wallError = 0.0, busyError = 0.0, directError = 0.0, drawError = 0.0;
        double wall = ExtraUs(t.wallMs, base.wallMs, n, &wallError);
        double busy = ExtraUs(t.busyMs, base.busyMs, n, &busyError);
        double direct = v == kVariantProgram ? 0.0 : DirectUs(v, n, &directError);
        double draw = v == kVariantProgram ? 0.0 : ExtraUs(t.drawMs, base.drawMs, n, &drawError);
        printf("step %s %s frames %d wall_us %.1f extra_wall_us %.1f se %.1f "
               "extra_busy_us %.1f se %.1f direct_us %.2f se %.2f extra_draw_us %.1f se %.1f "
               "extra_cpu_us %.1f\n",
               phase.name, kVariantNames[v], n, 1000.0 * Mean(t.wallMs, n), wall, wallError, busy,
               busyError, direct, directError, draw, drawError,
               1000.0 * (t.cpuMs - base.cpuMs) / n);
    }
    fflush(stdout);
}

// Every variant once per round, starting one further along each round, so
// that no variant always follows the same one.
static int stepRounds = kStepRounds;

void SetStepRounds(int rounds)
{
    if (rounds > 0)
        stepRounds = rounds < kStepRounds ? rounds : kStepRounds;
}

int StepsInPhase(const Phase& phase)
{
    ConfigureProgramPhase(phase);
    SetPhaseState();
    if (!Settle())
        return 0;
    TakeProgramAnimation();
    memset(variantTimes, 0, sizeof variantTimes);
    for (int round = 0; round < stepRounds; ++round) {
        for (int i = 0; i < kVariantCount; ++i) {
            int v = (round + i) % kVariantCount;
            RestoreBareState();
            double cpuStart = BareThreadCpuMs();
            double start = BareSeconds();
            FrameParts parts;
            if (!RunVariantFrame(v, &parts))
                return 0;
            VariantTimes& t = variantTimes[v];
            t.wallMs[t.frames] = (BareSeconds() - start) * 1000.0;
            t.busyMs[t.frames] = parts.busy * 1000.0;
            t.stepMs[t.frames] = parts.step * 1000.0;
            t.drawMs[t.frames] = parts.draw * 1000.0;
            t.swapMs[t.frames] = parts.swap * 1000.0;
            t.cpuMs += BareThreadCpuMs() - cpuStart;
            t.frames += 1;
        }
    }
    PrintSteps(phase);
    demo.benchState = kBenchIdle;
    return 1;
}
