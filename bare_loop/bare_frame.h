// The bare frame: the program's spheres, colours, lights and animation,
// drawn with nothing else, and the record of what the bare loop keeps.
#ifndef QUARBLE_BARE_FRAME_H
#define QUARBLE_BARE_FRAME_H

#include "state/bench_phases.h"
#include "state/gl_api.h"

const int kRingCount = 3;
const int kMaxSlots = 32;

enum SpherePath { kPathList, kPathArrays };

// One of the long benchmark's phases, under the name the bare loop's lines give it.
struct Phase {
    const char* name;   // key of its result line
    int place;          // its place among the long benchmark's phases, 0 first
};

// The long benchmark's phase, from its table: frames, measuring state, set-up.
inline const BenchPhase& TimedPhase(const Phase& phase)
{
    return PhaseOfRun(kBenchLong, phase.place);
}

struct BareState {
    int clientWidth = 0;           // client size, pixels
    int clientHeight = 0;
    GLuint sphereList = 0;         // the solid sphere without texture coordinates
    int path = kPathList;          // how the current phase sends a sphere
    int sphereMap = 0;             // 1: the current phase textures by sphere map
    int slotCount = 0;             // spheres per ring
    GLfloat slotOffset[kRingCount][kMaxSlots][3];  // per ring and slot, eye units
    GLubyte slotColor[kMaxSlots][4];               // glColor4ub bytes per slot
    GLfloat slotMaterial[kMaxSlots][4];            // ambient and diffuse per slot
    float centerZ = 0.0f;          // eye z of the centre sphere
    float ringAngle[kRingCount] = {0, 0, 0};  // degrees
    float huePhase = 0.0f;         // centre colour phase, cycles
    int afterProgramFrame = 0;     // 1: the last frame was drawn by the program's code
};

extern BareState bare;

// Builds the mesh and compiles the solid sphere into one list; loads the lights.
void CompileSphere();

// The slots, colours and materials never change: worked out once.
void PrepareRings();

// The program's projection and viewport for the client size, with the
// identity on the modelview stack.
void LoadProjection();

// Everything a frame does not change, set once when the phase begins, for
// the settings the benchmark's set-up of the phase left in the state record
// (SetUpPhaseSettings).
void SetPhaseState();

// The program's animation step (StepMotion) on the bare loop's copy of the scene.
void StepAnimation();

// Clears and draws the 61 spheres; programCalls: colour and sphere sent by
// the program's own functions.
void DrawSpheresBare(int programCalls);

// One bare frame: messages, animation, spheres, swap; 0 once the window is closing.
int RunFrame();

// Bare frames for a little over a second; 0 once the window is closing.
int Settle();

#endif
