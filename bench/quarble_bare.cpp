// A bare drawing loop: the long benchmark's three workloads drawn and timed
// with as little else as a Windows GL program can do, so that the program's
// scores can be held against it (scripts/overhead.sh runs both).
//
// It draws what the program draws while measuring: the same sphere mesh,
// ring slots, colours, materials, lights, texture, window and pixel format,
// the centre sphere and rings animated by the same steps. What it leaves out
// is everything else: all state that stays the same from frame to frame is
// set once per phase, so a frame is one message pump, the animation step,
// the clear, 61 spheres (transform, colour and material, the sphere) and the
// swap. Each phase settles for a little over a second, then its frames are
// timed with the performance counter.
//
// Output, one line each on standard output:
//   client WIDTH HEIGHT
//   PHASE frames N ms MS fps FPS mtri MTRI cpu_ms CPU
// PHASE is display_list, vertex_arrays or sphere_map; MTRI is the same
// nominal figure the program reports (1984 triangles x 61 spheres x fps);
// CPU is the drawing thread's CPU time over the timed frames.
// "-w" only opens the window, draws for a second and prints its size.
//
// "-ab" compares in one process instead: per phase it draws frames by this
// loop and by the program's own frame step (AdvanceFrame and PaintFrame, set
// up as the long benchmark sets them) in turn, in the same window and
// context, so that a busy machine slows both alike. It prints
//   ab PHASE bare_fps FPS program_fps FPS ratio R bare_cpu_ms F program_cpu_ms F
// with the drawing thread's CPU time per frame of each.
//
// "-check" draws 52 frames per phase by both from the same animation state
// and compares the pixels: "check PHASE identical N of 52 lit_pixels L".
#include <windows.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "bench/frame_advance.h"
#include "geometry/sphere_draw.h"
#include "geometry/sphere_mesh.h"
#include "geometry/vertex_array_range.h"
#include "render/frame.h"
#include "render/lights.h"
#include "render/scene.h"
#include "render/texture.h"
#include "state/demo_state.h"

// ---------------------------------------------------------------- Definitions

const char kBareClassName[] = "QuarbleBare";
const char kBareTitle[] = "Quarble bare loop";
// The program's menu: the same menu bar leaves the same client area.
const char kMenuName[] = "Quarble";
const int kSmallClientEdge = 256;
const int kRingCount = 3;
const int kMaxSlots = 32;
const double kSettleSeconds = 1.0;
const int kCheckFrames = 52;  // every size of the receding centre sphere once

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

// ---------------------------------------------------------------- Data

struct BareState {
    HWND window = nullptr;         // the one window
    HDC dc = nullptr;              // its device context, held for the run
    HGLRC context = nullptr;       // current from creation to exit
    int clientWidth = 0;           // client size from WM_SIZE, pixels
    int clientHeight = 0;
    int quit = 0;                  // 1 once WM_QUIT came
    GLuint sphereList = 0;         // the solid sphere without texture coordinates
    int path = kPathList;          // how the current phase sends a sphere
    int slotCount = 0;             // spheres per ring
    GLfloat slotOffset[kRingCount][kMaxSlots][3];  // per ring and slot, eye units
    GLubyte slotColor[kMaxSlots][4];               // glColor4ub bytes per slot
    GLfloat slotMaterial[kMaxSlots][4];            // ambient and diffuse per slot
    float centerZ = 0.0f;          // eye z of the centre sphere
    float ringAngle[kRingCount] = {0, 0, 0};  // degrees
    float huePhase = 0.0f;         // centre colour phase, cycles
    int afterProgramFrame = 0;     // 1: the last frame was the program's ("-ab")
    LARGE_INTEGER frequency = {};  // performance counter ticks per second
};

static BareState bare;

// ---------------------------------------------------------------- Functions

static double Seconds()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)bare.frequency.QuadPart;
}

static double ThreadCpuMs()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0.0;
    ULARGE_INTEGER k, u;
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    return (double)(k.QuadPart + u.QuadPart) / 10000.0;
}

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

// Everything a frame does not change, set once when the phase begins.
static void SetPhaseState(const Phase& phase)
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

static void DrawFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLubyte centerColor[4];
    GLfloat centerMaterial[4];
    ColorBytes(HueToRgb(bare.huePhase), kSphereAlpha, centerColor, centerMaterial);
    glPushMatrix();
    glTranslatef(0, 0, bare.centerZ);
    SendColor(centerColor, centerMaterial);
    SendSphere();
    glTranslatef(0, 0, -bare.centerZ);
    for (int k = 0; k < kRingCount; ++k) {
        glPushMatrix();
        glRotatef(bare.ringAngle[k], 0, 0, 1);
        for (int i = 0; i < bare.slotCount; ++i) {
            const GLfloat* offset = bare.slotOffset[k][i];
            glTranslatef(offset[0], offset[1], offset[2]);
            SendColor(bare.slotColor[i], bare.slotMaterial[i]);
            SendSphere();
            glTranslatef(-offset[0], -offset[1], -offset[2]);
        }
        glPopMatrix();
    }
    glPopMatrix();
    SwapBuffers(bare.dc);
}

// A window that is not pumped stops answering: one pass per frame.
static int PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            bare.quit = 1;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return !bare.quit;
}

static int RunFrame()
{
    if (!PumpMessages())
        return 0;
    StepAnimation();
    DrawFrame();
    return 1;
}

static int Settle()
{
    double start = Seconds();
    while (Seconds() - start <= kSettleSeconds) {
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
    double cpuStart = ThreadCpuMs();
    double start = Seconds();
    for (int f = 0; f < phase.frames; ++f) {
        if (!RunFrame())
            return 0;
    }
    double seconds = Seconds() - start;
    double cpuMs = ThreadCpuMs() - cpuStart;
    // 500 frames cannot take no time at these rates; guard the division anyway.
    double fps = seconds > 0.0 ? phase.frames / seconds : 0.0;
    double figure = (double)TrianglesPerSphere() * (kRingCount * bare.slotCount + 1) * fps * 1e-6;
    printf("%s frames %d ms %.3f fps %.4f mtri %.4f cpu_ms %.1f\n", phase.name, phase.frames,
           seconds * 1000.0, fps, figure, cpuMs);
    fflush(stdout);
    return 1;
}

// ---------------------------------------------------------------- Interleaved comparison

// What the program's window creation does to the state record, on this
// window and context: the three lists, the current list, the extension check.
static void PrepareProgramPath()
{
    demo.shell.mainWindow = bare.window;
    demo.shell.glContext = bare.context;
    demo.clientWidth = bare.clientWidth;
    demo.clientHeight = bare.clientHeight;
    InitVarExtension();
    CompileSphereLists();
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
}

static int RunProgramFrame()
{
    if (!PumpMessages())
        return 0;
    AdvanceFrame();
    PaintFrame();
    return 1;
}

struct PathTimes {
    double seconds;  // wall time of the path's frames
    double cpuMs;    // drawing thread's CPU time of the path's frames
    int frames;
};

// The program's frame ends with texturing and the client arrays off and its
// own device context current; the bare loop sets them once per phase, so it
// takes them back before its next frame.
static void RestoreBareState(const Phase& phase)
{
    if (wglGetCurrentDC() != bare.dc)
        wglMakeCurrent(bare.dc, bare.context);
    if (phase.sphereMap)
        glEnable(GL_TEXTURE_2D);
    if (phase.path == kPathArrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
    }
}

static int TimeFrame(const Phase& phase, int programPath, PathTimes* times)
{
    if (!programPath && bare.afterProgramFrame)
        RestoreBareState(phase);
    bare.afterProgramFrame = programPath;
    double cpuStart = ThreadCpuMs();
    double start = Seconds();
    if (!(programPath ? RunProgramFrame() : RunFrame()))
        return 0;
    times->seconds += Seconds() - start;
    times->cpuMs += ThreadCpuMs() - cpuStart;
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
    bare.centerZ = demo.centerZ;
    bare.huePhase = demo.huePhase;
    for (int k = 0; k < kRingCount; ++k)
        bare.ringAngle[k] = demo.ringAngle[k];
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

// A checksum of the frame just drawn, and how many of its pixels are not
// black. Read after the swap: the swap here leaves the back buffer as drawn.
static unsigned long long FrameChecksum(int* litPixels)
{
    static unsigned char pixels[4 * 1024 * 1024];
    int count = bare.clientWidth * bare.clientHeight;
    if (count <= 0 || count > (int)(sizeof pixels / 4))
        return 0;
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, bare.clientWidth, bare.clientHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    unsigned long long sum = 1469598103934665603ULL;  // FNV-1a
    *litPixels = 0;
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
        bare.centerZ = demo.centerZ;
        bare.huePhase = demo.huePhase;
        for (int k = 0; k < kRingCount; ++k)
            bare.ringAngle[k] = demo.ringAngle[k];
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

// ---------------------------------------------------------------- Window and entry

static LRESULT CALLBACK BareWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        bare.clientWidth = LOWORD(lParam);
        bare.clientHeight = HIWORD(lParam);
        return 0;
    case WM_PAINT:
        // Frames are drawn by the loop; a paint request only needs validating.
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_CHAR:
        if (wParam == VK_ESCAPE)
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The program's small window ("-q"): same style, menu and outer size.
static int CreateBareWindow(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = BareWndProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.lpszMenuName = kMenuName;
    windowClass.lpszClassName = kBareClassName;
    if (!RegisterClassA(&windowClass))
        return 0;
    int width = 2 * GetSystemMetrics(SM_CXFRAME) + kSmallClientEdge;
    int height = 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYMENU) + kSmallClientEdge;
    bare.window = CreateWindowExA(0, kBareClassName, kBareTitle, WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, 0, width, height, nullptr, nullptr, instance,
                                  nullptr);
    return bare.window != nullptr;
}

// The program's pixel format request, so that colour and depth buffers match.
static int CreateContext()
{
    PIXELFORMATDESCRIPTOR request;
    memset(&request, 0, sizeof request);
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 24;
    request.cDepthBits = 16;
    request.iLayerType = PFD_MAIN_PLANE;
    bare.dc = GetDC(bare.window);
    int format = ChoosePixelFormat(bare.dc, &request);
    if (format == 0 || !SetPixelFormat(bare.dc, format, &request))
        return 0;
    bare.context = wglCreateContext(bare.dc);
    if (!bare.context)
        return 0;
    return wglMakeCurrent(bare.dc, bare.context);
}

static void Shutdown()
{
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(bare.context);
    ReleaseDC(bare.window, bare.dc);
    if (!bare.quit)
        DestroyWindow(bare.window);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand)
{
    int warmUpOnly = commandLine && strstr(commandLine, "-w") != nullptr;
    int interleaved = commandLine && strstr(commandLine, "-ab") != nullptr;
    int checkOnly = commandLine && strstr(commandLine, "-check") != nullptr;
    QueryPerformanceFrequency(&bare.frequency);
    if (!CreateBareWindow(instance) || !CreateContext()) {
        printf("error: no window or GL context\n");
        return 1;
    }
    CompileSphere();
    PrepareRings();
    ShowWindow(bare.window, showCommand);
    UpdateWindow(bare.window);
    RECT client;
    GetClientRect(bare.window, &client);
    printf("client %d %d\n", (int)(client.right - client.left), (int)(client.bottom - client.top));
    fflush(stdout);
    if (warmUpOnly) {
        SetPhaseState(kPhases[0]);
        Settle();
    } else if (checkOnly) {
        PrepareProgramPath();
        for (const Phase& phase : kPhases) {
            if (!CheckSamePictures(phase))
                break;
        }
    } else if (interleaved) {
        PrepareProgramPath();
        for (const Phase& phase : kPhases) {
            if (!CompareInPhase(phase))
                break;
        }
    } else {
        for (const Phase& phase : kPhases) {
            if (!RunPhase(phase))
                break;
        }
    }
    Shutdown();
    return 0;
}
