// A bare drawing loop: the long benchmark's three workloads drawn and timed
// with as little else as a GL program can do, so that the program's scores
// can be held against it (scripts/overhead.sh runs both).
//
// It draws what the program draws while measuring: the same sphere mesh,
// ring slots, colours, materials, lights, texture, window and pixel format,
// the centre sphere and rings animated by the same steps. What it leaves out
// is everything else: all state that stays the same from frame to frame is
// set once per phase, so a frame is one message pump, the animation step,
// the clear, 61 spheres (transform, colour and material, the sphere) and the
// swap. Each phase settles for a little over a second, then its frames are
// timed.
//
// Output, one line each on standard output:
//   client WIDTH HEIGHT
//   renderer GL_RENDERER
//   PHASE frames N ms MS fps FPS mtri MTRI cpu_ms CPU
// PHASE is display_list, vertex_arrays or sphere_map; MTRI is the same
// nominal figure the program reports (1984 triangles x 61 spheres x fps);
// CPU is the drawing thread's CPU time over the timed frames.
// "-w" only draws for a second and prints the client size.
//
// "-ab" compares in one process instead: per phase it draws frames by this
// loop and by the program's own frame step (AdvanceFrame and PaintFrame, set
// up as the long benchmark sets them) in turn, in the same window and
// context, so that a busy machine slows both alike. It prints
//   ab PHASE bare_fps FPS program_fps FPS ratio R bare_cpu_ms F program_cpu_ms F
// with the drawing thread's CPU time per frame of each.
//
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
//
// "-check" draws 52 frames per phase by both from the same animation state
// and compares the pixels: "check PHASE identical N of 52 lit_pixels L".
#include "bare_loop.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/benchmark.h"
#include "bench/frame_advance.h"
#include "geometry/sphere_draw.h"
#include "geometry/sphere_mesh.h"
#include "geometry/vertex_array_range.h"
#include "render/frame.h"
#include "render/lights.h"
#include "render/overlay_text.h"
#include "render/scene.h"
#include "render/sphere_lists.h"
#include "render/texture.h"
#include "state/demo_state.h"
#include "state/gl_api.h"
#include "state/shell.h"

// ---------------------------------------------------------------- Definitions

const int kRingCount = 3;
const int kMaxSlots = 32;
const double kSettleSeconds = 1.0;
const int kCheckFrames = 52;  // every size of the receding centre sphere once
const int kStepRounds = 200;  // frames per variant and phase for "-steps", at most

enum SpherePath { kPathList, kPathArrays };

struct Phase {
    const char* name;   // key of its result line
    int path;           // kPathList or kPathArrays
    int lightCount;     // lights switched on
    int sphereMap;      // 1: checker texture by sphere-map texgen
    int frames;         // frames timed
    int measureState;   // the program's benchmark state while it times this phase
};

const Phase kPhases[] = {
    {"display_list", kPathList, 1, 0, 500, 3},
    {"vertex_arrays", kPathArrays, 1, 0, 500, 13},
    {"sphere_map", kPathList, 4, 1, 250, 23},
};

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

// ---------------------------------------------------------------- Data

struct BareState {
    int clientWidth = 0;           // client size, pixels
    int clientHeight = 0;
    GLuint sphereList = 0;         // the solid sphere without texture coordinates
    int path = kPathList;          // how the current phase sends a sphere
    int slotCount = 0;             // spheres per ring
    GLfloat slotOffset[kRingCount][kMaxSlots][3];  // per ring and slot, eye units
    GLubyte slotColor[kMaxSlots][4];               // glColor4ub bytes per slot
    GLfloat slotMaterial[kMaxSlots][4];            // ambient and diffuse per slot
    float centerZ = 0.0f;          // eye z of the centre sphere
    float ringAngle[kRingCount] = {0, 0, 0};  // degrees
    float huePhase = 0.0f;         // centre colour phase, cycles
    int afterProgramFrame = 0;     // 1: the last frame was drawn by the program's code
};

static BareState bare;

// ---------------------------------------------------------------- Bare frame

static void ColorBytes(PackedRgb rgb, int alpha, GLubyte* bytes, GLfloat* material)
{
    bytes[0] = rgb & 0xFF;
    bytes[1] = (rgb >> 8) & 0xFF;
    bytes[2] = (rgb >> 16) & 0xFF;
    bytes[3] = alpha & 0xFF;
    const float scale = 0.003921569f;
    for (int i = 0; i < 4; ++i)
        material[i] = bytes[i] * scale;
}

// The slots, colours and materials never change: worked out once.
static void PrepareRings()
{
    demo.fontListsPending = 0;  // no overlay here, so no font lists
    LayoutRings();
    bare.slotCount = demo.sphereCount < kMaxSlots ? demo.sphereCount : kMaxSlots;
    for (int k = 0; k < kRingCount; ++k) {
        for (int i = 0; i < bare.slotCount; ++i) {
            const float* slot = demo.ringPositions + 3 * i;
            bare.slotOffset[k][i][0] = kRingRadius * slot[0];
            bare.slotOffset[k][i][1] = kRingRadius * slot[1];
            bare.slotOffset[k][i][2] = kRingDepthScale[k] * slot[2];
        }
    }
    for (int i = 0; i < bare.slotCount; ++i)
        ColorBytes(demo.ringColors[i], kSphereAlpha, bare.slotColor[i], bare.slotMaterial[i]);
    bare.centerZ = demo.centerZ;
    bare.huePhase = demo.huePhase;
}

static void CompileSphere()
{
    AllocVertexBlocks();
    BuildSphereMesh();
    const VertexBlock* block = demo.arrayBase;
    bare.sphereList = glGenLists(1);
    glNewList(bare.sphereList, GL_COMPILE);
    for (int s = 0; s < demo.stripCount; ++s) {
        const StripEntry* entry = &demo.stripTable[s];
        glBegin(entry->mode);
        for (int i = 0; i < entry->count; ++i) {
            glNormal3fv(block->normals[entry->indices[i]]);
            glVertex3fv(block->positions[entry->indices[i]]);
        }
        glEnd();
    }
    glEndList();
    InitLightsAndMaterial();
}

// The program's projection and viewport for the client size, with the
// identity on the modelview stack.
static void LoadProjection()
{
    float halfWidth = 1.0f;
    float halfHeight = 1.0f;
    FrustumHalfExtents(bare.clientWidth, bare.clientHeight, &halfWidth, &halfHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, 1.5, 40.0);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, bare.clientWidth, bare.clientHeight);
    glLoadIdentity();
}

// Everything a frame does not change, set once when the phase begins.
static void SetPhaseState(const Phase& phase)
{
    LoadProjection();
    glDrawBuffer(GL_BACK);
    glEnable(GL_DITHER);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_FOG);
    // Light positions go in under the identity, as eye coordinates.
    demo.lightKind = 0;
    demo.lightCount = phase.lightCount;
    ApplyLightCount();
    glShadeModel(GL_SMOOTH);
    if (phase.sphereMap) {
        glEnable(GL_TEXTURE_2D);
        SetupTexture(2);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glDisable(GL_ALPHA_TEST);
    const char* base = (const char*)demo.arrayBase;
    if (phase.path == kPathArrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 12, base);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 12, base + kNormalsOffset);
    } else {
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    bare.path = phase.path;
}

static void SendColor(const GLubyte* bytes, const GLfloat* material)
{
    glColor4ub(bytes[0], bytes[1], bytes[2], bytes[3]);
    glMaterialfv(GL_FRONT, GL_AMBIENT, material);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material);
}

static void SendSphere()
{
    if (bare.path == kPathArrays) {
        for (int s = 0; s < demo.stripCount; ++s) {
            const StripEntry* entry = &demo.stripTable[s];
            glDrawElements(entry->mode, entry->count, GL_UNSIGNED_INT, entry->indices);
        }
    } else {
        glCallList(bare.sphereList);
    }
}

// The program's animation step, with the same float arithmetic, so that the
// centre sphere covers the same pixels frame by frame.
static void StepAnimation()
{
    bare.centerZ += demo.centerVelocityZ;
    if (demo.centerVelocityZ < 0.0f && bare.centerZ < -29.0f)
        bare.centerZ = -3.5f;
    bare.ringAngle[0] += demo.speed * 0.1f;
    bare.ringAngle[1] += demo.speed * -0.37f;
    bare.ringAngle[2] += demo.speed * 0.63f;
    bare.huePhase += demo.speed * 0.005f;
}

static void SendColorAndSphere(const GLubyte* bytes, const GLfloat* material, PackedRgb rgb,
                               int programCalls)
{
    if (programCalls) {
        SetSphereColor(rgb, kSphereAlpha);
        DrawSphere();
    } else {
        SendColor(bytes, material);
        SendSphere();
    }
}

// programCalls: colour and sphere sent by the program's own functions.
static void DrawSpheresBare(int programCalls)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLubyte centerColor[4];
    GLfloat centerMaterial[4];
    ColorBytes(HueToRgb(bare.huePhase), kSphereAlpha, centerColor, centerMaterial);
    glPushMatrix();
    glTranslatef(0, 0, bare.centerZ);
    PackedRgb centerRgb = HueToRgb(bare.huePhase);
    SendColorAndSphere(centerColor, centerMaterial, centerRgb, programCalls);
    glTranslatef(0, 0, -bare.centerZ);
    for (int k = 0; k < kRingCount; ++k) {
        glPushMatrix();
        glRotatef(bare.ringAngle[k], 0, 0, 1);
        for (int i = 0; i < bare.slotCount; ++i) {
            const GLfloat* offset = bare.slotOffset[k][i];
            glTranslatef(offset[0], offset[1], offset[2]);
            SendColorAndSphere(bare.slotColor[i], bare.slotMaterial[i], demo.ringColors[i],
                               programCalls);
            glTranslatef(-offset[0], -offset[1], -offset[2]);
        }
        glPopMatrix();
    }
    glPopMatrix();
}

static int RunFrame()
{
    if (!BarePumpMessages())
        return 0;
    StepAnimation();
    DrawSpheresBare(0);
    BareSwapBuffers();
    return 1;
}

static int Settle()
{
    double start = BareSeconds();
    while (BareSeconds() - start <= kSettleSeconds) {
        if (!RunFrame())
            return 0;
    }
    return 1;
}

static int RunPhase(const Phase& phase)
{
    SetPhaseState(phase);
    if (!Settle())
        return 0;
    double cpuStart = BareThreadCpuMs();
    double start = BareSeconds();
    for (int f = 0; f < phase.frames; ++f) {
        if (!RunFrame())
            return 0;
    }
    double seconds = BareSeconds() - start;
    double cpuMs = BareThreadCpuMs() - cpuStart;
    // 500 frames cannot take no time at these rates; guard the division anyway.
    double fps = seconds > 0.0 ? phase.frames / seconds : 0.0;
    double figure = (double)TrianglesPerSphere() * (kRingCount * bare.slotCount + 1) * fps * 1e-6;
    printf("%s frames %d ms %.3f fps %.4f mtri %.4f cpu_ms %.1f\n", phase.name, phase.frames,
           seconds * 1000.0, fps, figure, cpuMs);
    fflush(stdout);
    return 1;
}

// ---------------------------------------------------------------- The program's frame

// What the program's window creation does to the state record, on this
// window and context: the three lists, the current list, the extension check.
static void PrepareProgramPath()
{
    BareAttachProgram();
    demo.clientWidth = bare.clientWidth;
    demo.clientHeight = bare.clientHeight;
    InitVarExtension();
    CompileSphereLists();
    BareRestoreContext();
}

// The settings the long benchmark makes for the phase, held in its measuring
// state with an end that never comes, so each step costs what it costs there.
static void ConfigureProgramPhase(const Phase& phase)
{
    demo.useVertexArrays = phase.path == kPathArrays;
    SelectArrayBase();
    if (demo.varSupported)
        SetVarEnabled(demo.useVertexArrays);
    demo.currentList = demo.wireframe ? demo.listWire : demo.listPlain;
    demo.immediateMode = 0;
    demo.lightCount = phase.lightCount;
    demo.textureMode = phase.sphereMap ? 2 : 0;
    demo.benchKind = 3;
    demo.benchState = phase.measureState;
    demo.benchStartFrame = 0x3FFFFFFF;
    demo.overlayMode = 0;
    demo.statusUntil = 0;
    BareRestoreContext();
}

static int RunProgramFrame()
{
    if (!BarePumpMessages())
        return 0;
    AdvanceFrame();
    PaintFrame();
    return 1;
}

// The program's frame ends with texturing and the client arrays off; the
// bare loop sets them once per phase, so it takes them back before its next
// frame.
static void RestoreBareState(const Phase& phase)
{
    BareRestoreContext();
    if (phase.sphereMap)
        glEnable(GL_TEXTURE_2D);
    if (phase.path == kPathArrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
    }
    glEnable(GL_LIGHTING);
}

// Puts the bare loop's animation where the program's is.
static void TakeProgramAnimation()
{
    bare.centerZ = demo.centerZ;
    bare.huePhase = demo.huePhase;
    for (int k = 0; k < kRingCount; ++k)
        bare.ringAngle[k] = demo.ringAngle[k];
}

// ---------------------------------------------------------------- "-ab"

struct PathTimes {
    double seconds;  // wall time of the path's frames
    double cpuMs;    // drawing thread's CPU time of the path's frames
    int frames;
};

static int TimeFrame(const Phase& phase, int programPath, PathTimes* times)
{
    if (!programPath && bare.afterProgramFrame)
        RestoreBareState(phase);
    bare.afterProgramFrame = programPath;
    double cpuStart = BareThreadCpuMs();
    double start = BareSeconds();
    if (!(programPath ? RunProgramFrame() : RunFrame()))
        return 0;
    times->seconds += BareSeconds() - start;
    times->cpuMs += BareThreadCpuMs() - cpuStart;
    times->frames += 1;
    return 1;
}

// Frame by frame in turn, so that whatever else the machine does falls on
// both paths alike. Each path steps its own copy of the animation once per
// own frame from the same start, so both draw the same sequence of pictures.
static int CompareInPhase(const Phase& phase)
{
    PathTimes bareTimes = {0, 0, 0};
    PathTimes programTimes = {0, 0, 0};
    ConfigureProgramPhase(phase);
    SetPhaseState(phase);
    if (!Settle())
        return 0;
    TakeProgramAnimation();
    for (int f = 0; f < phase.frames; ++f) {
        int programFirst = f % 2;
        if (!TimeFrame(phase, programFirst, programFirst ? &programTimes : &bareTimes) ||
            !TimeFrame(phase, !programFirst, programFirst ? &bareTimes : &programTimes))
            return 0;
    }
    double bareFps = bareTimes.frames / bareTimes.seconds;
    double programFps = programTimes.frames / programTimes.seconds;
    printf("ab %s bare_fps %.4f program_fps %.4f ratio %.4f bare_cpu_ms %.2f program_cpu_ms %.2f\n",
           phase.name, bareFps, programFps, programFps / bareFps,
           bareTimes.cpuMs / bareTimes.frames, programTimes.cpuMs / programTimes.frames);
    fflush(stdout);
    demo.benchState = 0;
    return 1;
}

// ---------------------------------------------------------------- "-steps"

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
static double StepBeforeDraw(const Phase& phase, int variant)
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
        if (phase.sphereMap) {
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

static double StepAfterDraw(const Phase& phase, int variant)
{
    double start = BareSeconds();
    if (variant == kVariantTexture && phase.sphereMap)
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
static int RunVariantFrame(const Phase& phase, int variant, FrameParts* parts)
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
    parts->step = StepBeforeDraw(phase, variant);
    double drawStart = BareSeconds();
    DrawSpheresBare(variant == kVariantSphereCalls);
    parts->draw = BareSeconds() - drawStart;
    parts->step += StepAfterDraw(phase, variant);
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

static int StepsInPhase(const Phase& phase)
{
    ConfigureProgramPhase(phase);
    SetPhaseState(phase);
    if (!Settle())
        return 0;
    TakeProgramAnimation();
    memset(variantTimes, 0, sizeof variantTimes);
    for (int round = 0; round < stepRounds; ++round) {
        for (int i = 0; i < kVariantCount; ++i) {
            int v = (round + i) % kVariantCount;
            RestoreBareState(phase);
            double cpuStart = BareThreadCpuMs();
            double start = BareSeconds();
            FrameParts parts;
            if (!RunVariantFrame(phase, v, &parts))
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
    demo.benchState = 0;
    return 1;
}

// ---------------------------------------------------------------- "-check"

// A checksum of the frame just drawn, and how many of its pixels are not
// black. Read after the swap: the swap here leaves the back buffer as drawn.
static unsigned long long FrameChecksum(int* litPixels)
{
    static unsigned char pixels[4 * 1024 * 1024];
    int count = bare.clientWidth * bare.clientHeight;
    *litPixels = 0;
    if (count <= 0 || count > (int)(sizeof pixels / 4))
        return 0;
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, bare.clientWidth, bare.clientHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    unsigned long long sum = 1469598103934665603ULL;  // FNV-1a
    for (int i = 0; i < 4 * count; ++i)
        sum = (sum ^ pixels[i]) * 1099511628211ULL;
    for (int i = 0; i < 4 * count; i += 4) {
        if (pixels[i] | pixels[i + 1] | pixels[i + 2])
            ++*litPixels;
    }
    return sum;
}

// Draws each frame by both paths from the same animation state and compares
// the pictures: the bare loop must draw exactly what the program draws.
static int CheckSamePictures(const Phase& phase)
{
    ConfigureProgramPhase(phase);
    SetPhaseState(phase);
    int same = 0;
    int lit = 0;
    for (int f = 0; f < kCheckFrames; ++f) {
        TakeProgramAnimation();
        int programLit = 0;
        int bareLit = 0;
        if (!RunProgramFrame())
            return 0;
        unsigned long long programSum = FrameChecksum(&programLit);
        RestoreBareState(phase);
        if (!RunFrame())
            return 0;
        unsigned long long bareSum = FrameChecksum(&bareLit);
        if (programSum == bareSum && programLit == bareLit && bareLit > 0)
            ++same;
        lit += bareLit;
    }
    printf("check %s identical %d of %d lit_pixels %d\n", phase.name, same, kCheckFrames,
           lit / kCheckFrames);
    fflush(stdout);
    demo.benchState = 0;
    return 1;
}

// ---------------------------------------------------------------- Entry

static int ModeIs(const char* mode, const char* name)
{
    return mode && strcmp(mode, name) == 0;
}

int RunBareLoop(const char* mode, const char* count, int clientWidth, int clientHeight)
{
    bare.clientWidth = clientWidth;
    bare.clientHeight = clientHeight;
    CompileSphere();
    PrepareRings();
    printf("client %d %d\n", clientWidth, clientHeight);
    const GLubyte* renderer = glGetString(GL_RENDERER);
    printf("renderer %s\n", renderer ? (const char*)renderer : "unknown");
    fflush(stdout);
    if (ModeIs(mode, "-w")) {
        SetPhaseState(kPhases[0]);
        return Settle() ? 0 : 1;
    }
    int (*run)(const Phase&) = RunPhase;
    if (ModeIs(mode, "-check"))
        run = CheckSamePictures;
    else if (ModeIs(mode, "-ab"))
        run = CompareInPhase;
    else if (ModeIs(mode, "-steps"))
        run = StepsInPhase;
    int rounds = count ? atoi(count) : 0;
    if (rounds > 0)
        stepRounds = rounds < kStepRounds ? rounds : kStepRounds;
    if (run != RunPhase)
        PrepareProgramPath();
    for (const Phase& phase : kPhases) {
        if (!run(phase))
            return 1;
    }
    return 0;
}
