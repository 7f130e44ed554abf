// A bare drawing loop: the long benchmark's three workloads drawn and timed
// with as little else as a GL program can do, so that the program's scores
// can be held against it (scripts/dev/overhead.sh runs both).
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
// "-w" only draws for a second and prints the client size. Natively,
// "-full" times the phases in the program's full-size window (the small
// one otherwise).
//
// The switches that hold the bare frame against the program's own each have
// a file: "-ab" bare_ab.cpp, "-steps" bare_steps.cpp, "-check" bare_check.cpp.
// "-vs A B [C]" (bare_vs.cpp) holds two or three of the program's own
// configurations against each other in one process, frame by frame.
#include "bare_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bare_frame.h"
#include "bare_modes.h"
#include "bare_window.h"
#include "geometry/sphere_mesh.h"
#include "program_frame.h"
#include "state/gl_api.h"

// The long benchmark's phases in its order, under the names of the lines.
const Phase kPhases[] = {
    {"display_list", 0},
    {"vertex_arrays", 1},
    {"sphere_map", 2},
};
const int kPhaseCount = (int)(sizeof kPhases / sizeof kPhases[0]);
static_assert(kPhaseCount == PhaseCountOf(kBenchLong), "a name for each of the long run's phases");

static int RunPhase(const Phase& phase)
{
    SetUpPhaseSettings(phase);
    SetPhaseState();
    if (!Settle())
        return 0;
    int frames = TimedPhase(phase).frames;
    double cpuStart = BareThreadCpuMs();
    double start = BareSeconds();
    for (int f = 0; f < frames; ++f) {
        if (!RunFrame())
            return 0;
    }
    double seconds = BareSeconds() - start;
    double cpuMs = BareThreadCpuMs() - cpuStart;
    // A phase's frames cannot take no time at these rates; guard the division anyway.
    double fps = seconds > 0.0 ? frames / seconds : 0.0;
    double figure = (double)TrianglesPerSphere() * (kRingCount * bare.slotCount + 1) * fps * 1e-6;
    printf("%s frames %d ms %.3f fps %.4f mtri %.4f cpu_ms %.1f\n", phase.name, frames,
           seconds * 1000.0, fps, figure, cpuMs);
    fflush(stdout);
    return 1;
}

static int ModeIs(const char* mode, const char* name)
{
    return mode && strcmp(mode, name) == 0;
}

int RunBareLoop(const char* mode, const char* const* words, int wordCount, int clientWidth,
                int clientHeight)
{
    const char* count = wordCount > 0 ? words[0] : nullptr;
    bare.clientWidth = clientWidth;
    bare.clientHeight = clientHeight;
    CompileSphere();
    PrepareRings();
    printf("client %d %d\n", clientWidth, clientHeight);
    const GLubyte* renderer = glGetString(GL_RENDERER);
    printf("renderer %s\n", renderer ? (const char*)renderer : "unknown");
    fflush(stdout);
    if (ModeIs(mode, "-w")) {
        SetUpPhaseSettings(kPhases[0]);
        SetPhaseState();
        return Settle() ? 0 : 1;
    }
    if (ModeIs(mode, "-vs")) {
        PrepareProgramPath();
        return CompareConfigurations(words, wordCount, kPhases, kPhaseCount);
    }
    int (*run)(const Phase&) = RunPhase;
    if (ModeIs(mode, "-check"))
        run = CheckSamePictures;
    else if (ModeIs(mode, "-ab"))
        run = CompareInPhase;
    else if (ModeIs(mode, "-steps"))
        run = StepsInPhase;
    if (count)
        SetStepRounds(atoi(count));
    if (run != RunPhase)
        PrepareProgramPath();
    for (const Phase& phase : kPhases) {
        if (!run(phase))
            return 1;
    }
    return 0;
}
