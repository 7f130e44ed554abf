// "-ab" compares the two in one process rather than as two programs: per
// phase it draws frames by the bare loop and by the program's own frame
// step (AdvanceFrame and PaintFrame, set up as the long benchmark sets
// them) in turn, in the same window and context, so that a busy machine
// slows both alike. It prints
//   ab PHASE bare_fps FPS program_fps FPS ratio R bare_cpu_ms F program_cpu_ms F
// with the drawing thread's CPU time per frame of each.
#include "bare_modes.h"

#include <cstdio>

#include "bare_window.h"
#include "program_frame.h"
#include "state/demo_state.h"

struct PathTimes {
    double seconds;  // wall time of the path's frames
    double cpuMs;    // drawing thread's CPU time of the path's frames
    int frames;
};

static int TimeFrame(int programPath, PathTimes* times)
{
    if (!programPath && bare.afterProgramFrame)
        RestoreBareState();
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
int CompareInPhase(const Phase& phase)
{
    PathTimes bareTimes = {0, 0, 0};
    PathTimes programTimes = {0, 0, 0};
    ConfigureProgramPhase(phase);
    SetPhaseState();
    if (!Settle())
        return 0;
    TakeProgramAnimation();
    for (int f = 0; f < TimedPhase(phase).frames; ++f) {
        int programFirst = f % 2;
        if (!TimeFrame(programFirst, programFirst ? &programTimes : &bareTimes) ||
            !TimeFrame(!programFirst, programFirst ? &bareTimes : &programTimes))
            return 0;
    }
    double bareFps = bareTimes.frames / bareTimes.seconds;
    double programFps = programTimes.frames / programTimes.seconds;
    printf("ab %s bare_fps %.4f program_fps %.4f ratio %.4f bare_cpu_ms %.2f program_cpu_ms %.2f\n",
           phase.name, bareFps, programFps, programFps / bareFps,
           bareTimes.cpuMs / bareTimes.frames, programTimes.cpuMs / programTimes.frames);
    fflush(stdout);
    demo.benchState = kBenchIdle;
    return 1;
}
