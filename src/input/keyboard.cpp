/*
 * Turns one typed character into a change of the shared demo record, or into a request to quit.
 * RunKeyCommand filters the byte, RunKey picks the command, and RunKey's result decides whether
 * the status text is updated. Settings that other state depends on go through a helper, which
 * stores the new value first and then refreshes the sphere lists, the ring layout, the array base
 * or the lights.
 */
#include "input/keyboard.h"

#include "bench/overlay.h"
#include "geometry/vertex_array_range.h"
#include "render/lights.h"
#include "render/scene.h"
#include "render/sphere_lists.h"
#include "state/demo_state.h"
#include "state/shell.h"

static const float kFaster = 1.2f;
// About 1 / 1.2, so 's' undoes 'S': a speed of 2.0 goes to 2.4 and back to about 2.0.
static const float kSlower = 0.8333333f;
static const float kOffsetStep = 0.1f;

static void Toggle(int* flag)
{
    *flag = *flag ? 0 : 1;
}

// Steps value up by one, back to 0 past last.
static void Cycle(int* value, int last)
{
    *value = *value + 1 > last ? 0 : *value + 1;
}

// Tests no limit itself: '+' and '-' compare sphereCount with kMaxSpheres and kMinSpheres before
// they call. The count is stored first because the calls after it are not passed it.
void ChangeSphereCount(int delta)
{
    demo.settings.sphereCount += delta;
    CompileSphereList(demo.listTextured, 1, 1);
    CompileSphereList(demo.listWire, 0, 0);
    LayoutRings();
}

static void PressSpace()
{
    // Space has two meanings: in any benchmark state above kBenchIdle it asks to leave and clears
    // the overlay, otherwise it steps through the overlays.
    if (demo.benchState > kBenchIdle) {
        demo.benchState = kBenchLeave;
        demo.settings.overlayMode = kOverlayNone;
    } else {
        Cycle(&demo.settings.overlayMode, kOverlayTriangleRate);
    }
}

static void StartBenchmark(int kind)
{
    // Only records the request, in the same two fields that the -b and -B switches set.
    demo.benchState = kBenchStart;
    demo.benchKind = kind;
}

static void NextLightKind()
{
    // Steps by two, so the kind alternates: 0 + 2 gives 2, and 2 + 2 = 4 is past 2 and gives 0.
    demo.settings.lightKind = demo.settings.lightKind + 2 > 2 ? 0 : demo.settings.lightKind + 2;
    ApplyLightKind(demo.settings.lightKind);
}

// The window takes the size at its shell's next look at the record.
static void ToggleSmall()
{
    Toggle(&demo.smallWindow);
}

static void ToggleRange()
{
    if (demo.varSupported)
        SetVarEnabled(demo.varEnabled ? 0 : 1);
}

static void NextTextureMode()
{
    Cycle(&demo.settings.textureMode, 2);
    SelectSphereList();
}

static void ToggleVertexArrays()
{
    Toggle(&demo.settings.useVertexArrays);
    SelectArrayBase();
}

static void ToggleWireframe()
{
    Toggle(&demo.settings.wireframe);
    SelectSphereList();
}

static void NextClipMode()
{
    demo.settings.clipMode = demo.settings.clipMode + 1 > 1 ? 0 : demo.settings.clipMode + 1;
}

// Returns 1 when the key's change is one the status lines should show.
static int RunKey(signed char key)
{
    switch (key) {
    case 0x1B: ShellQuit(); return 0;
    case ' ': PressSpace(); return 0;
    case '!': demo.settings.fpsInterval = demo.settings.fpsInterval == 1 ? 25 : 1; return 0;
    case '*': Toggle(&demo.settings.arrayStrips); return 0;
    case '+': if (demo.settings.sphereCount < kMaxSpheres) ChangeSphereCount(+1); return 0;
    case '-': if (demo.settings.sphereCount > kMinSpheres) ChangeSphereCount(-1); return 0;
    case '1': Toggle(&demo.settings.oneSphere); return 0;
    case '9': Toggle(&demo.settings.alphaTestNever); return 1;
    case '?': return 1;
    case 'A': Toggle(&demo.settings.antialiasLines); return 1;
    case 'a': Toggle(&demo.settings.animate); return 0;
    case 'B': StartBenchmark(kBenchLong); return 0;
    case 'b': StartBenchmark(kBenchShort); return 0;
    // The mask wraps the four modes: 3 + 1 = 4, and 4 & 3 = 0.
    case 'C': case 'c': demo.settings.cullMode = (demo.settings.cullMode + 1) & 3; return 1;
    case 'D': case 'd': Toggle(&demo.settings.doubleBuffer); return 0;
    case 'F': case 'f': Cycle(&demo.settings.fogMode, 1); return 1;
    case 'G': Cycle(&demo.settings.sceneMode, 2); return 0;
    case 'I': case 'i': Toggle(&demo.settings.immediateMode); return 1;
    case 'K': case 'k': NextLightKind(); return 1;
    case 'L': if (demo.settings.lightCount < 4) demo.settings.lightCount += 1; return 1;
    case 'l': if (demo.settings.lightCount > 0) demo.settings.lightCount -= 1; return 1;
    case 'M': case 'm': Toggle(&demo.settings.smoothShading); return 1;
    case 'N': case 'n': Toggle(&demo.settings.arrayNormals); return 1;
    case 'Q': case 'q': ToggleSmall(); return 0;
    case 'R': case 'r': ToggleRange(); return 1;
    // The bound is tested before the step, so the result may pass it: 9.0 becomes 10.8, and the
    // next 'S' does nothing.
    case 'S': if (demo.settings.speed < 10.0f) demo.settings.speed *= kFaster; return 0;
    case 's': if (demo.settings.speed > 1.0f) demo.settings.speed *= kSlower; return 0;
    case 'T': case 't': NextTextureMode(); return 1;
    case 'U': case 'u': NextClipMode(); return 1;
    case 'V': case 'v': ToggleVertexArrays(); return 1;
    case 'W': case 'w': ToggleWireframe(); return 1;
    case 'X': demo.settings.offsetX += kOffsetStep; return 0;
    case 'x': demo.settings.offsetX -= kOffsetStep; return 0;
    case 'Y': demo.settings.offsetY += kOffsetStep; return 0;
    case 'y': demo.settings.offsetY -= kOffsetStep; return 0;
    default: return 0;
    }
}

void RunKeyCommand(unsigned int character)
{
    signed char key = (signed char)(character & 0xFF);
    // The range runs from Esc to 'y', the highest key in the table. Bytes from 0x80 up are
    // negative as signed char, so the lower bound drops them: 0xE9 is -23.
    if (key < 0x1B || key > 0x79)
        return;
    if (RunKey(key))
        UpdateStatusText();
}
