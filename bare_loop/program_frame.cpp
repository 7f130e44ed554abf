#include "program_frame.h"

#include "bare_window.h"
#include "bench/benchmark.h"
#include "bench/frame_advance.h"
#include "geometry/vertex_array_range.h"
#include "render/frame.h"
#include "state/demo_state.h"

// The window's creation set the GL up as the program's does; what is left
// is to give the program's frame code this window, context and size.
void PrepareProgramPath()
{
    BareAttachProgram();
    demo.clientWidth = bare.clientWidth;
    demo.clientHeight = bare.clientHeight;
    BareRestoreContext();
}

// A phase keeps what the ones before it set and it does not name, as the
// vertex-array phase keeps the first phase's light and texture.
void SetUpPhaseSettings(const Phase& phase)
{
    for (int place = 0; place <= phase.place; ++place)
        SetUpPhase(PhaseOfRun(kBenchLong, place));
    BareRestoreContext();
}

// Held in the measuring state, so that each step costs what it costs there.
void ConfigureProgramPhase(const Phase& phase)
{
    SetUpPhaseSettings(phase);
    demo.benchKind = kBenchLong;
    demo.benchState = TimedPhase(phase).measureState;
    demo.benchStartFrame = 0x3FFFFFFF;
    demo.settings.overlayMode = kOverlayNone;
    demo.statusUntil = 0;
}

int RunProgramFrame()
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
void RestoreBareState()
{
    BareRestoreContext();
    if (bare.sphereMap)
        glEnable(GL_TEXTURE_2D);
    if (bare.path == kPathArrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
    }
    glEnable(GL_LIGHTING);
}

// Puts the bare loop's animation where the program's is.
void TakeProgramAnimation()
{
    bare.centerZ = demo.centerZ;
    bare.huePhase = demo.huePhase;
    for (int k = 0; k < kRingCount; ++k)
        bare.ringAngle[k] = demo.ringAngle[k];
}
