#include "program_frame.h"

#include "bare_window.h"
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

// The settings the long benchmark makes for the phase, held in its measuring
// state with an end that never comes, so each step costs what it costs there.
void ConfigureProgramPhase(const Phase& phase)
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
void RestoreBareState(const Phase& phase)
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
void TakeProgramAnimation()
{
    bare.centerZ = demo.centerZ;
    bare.huePhase = demo.huePhase;
    for (int k = 0; k < kRingCount; ++k)
        bare.ringAngle[k] = demo.ringAngle[k];
}
