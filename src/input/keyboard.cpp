/*
 * Turns a typed character into a change of demo and the follow-up that change needs. RunKeyCommand
 * narrows and range-checks the character, RunKey applies it, and its result decides whether the
 * status lines are rewritten. Many keys only flip a flag; others must also refresh something
 * derived from it, such as the current list, arrayBase or the compiled spheres. Case matters for
 * some letters: A, B, L, S, X and Y differ from their small forms.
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
// Close to 1 / 1.2, so one slower step nearly undoes one faster step.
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

// Does no range check itself; RunKey compares with kMaxSpheres and kMinSpheres before calling.
void ChangeSphereCount(int delta)
{
    demo.sphereCount += delta;
    CompileSphereList(demo.listTextured, 1, 1);
    CompileSphereList(demo.listWire, 0, 0);
    LayoutRings();
}

static void PressSpace()
{
    // In any state past idle, space leaves the benchmark instead of stepping the overlay.
    if (demo.benchState > kBenchIdle) {
        demo.benchState = kBenchLeave;
        demo.overlayMode = kOverlayNone;
    } else {
        Cycle(&demo.overlayMode, kOverlayTriangleRate);
    }
}

static void StartBenchmark(int kind)
{
    // Only records the request; no frame is timed here.
    demo.benchState = kBenchStart;
    demo.benchKind = kind;
}

static void NextLightKind()
{
    // Steps by two, so the kind alternates between 0 and 2, the value LightLabel shows as
    // spotlights.
    demo.lightKind = demo.lightKind + 2 > 2 ? 0 : demo.lightKind + 2;
    ApplyLightKind(demo.lightKind);
}

static void ToggleSmall()
{
    Toggle(&demo.smallWindow);
    ShellSetSmallWindow(demo.smallWindow);
}

static void ToggleRange()
{
    // SetVarEnabled touches the range client state without checking for the extension, so the
    // check is made here.
    if (demo.varSupported)
        SetVarEnabled(demo.varEnabled ? 0 : 1);
}

static void NextTextureMode()
{
    Cycle(&demo.textureMode, 2);
    SelectSphereList();
}

static void ToggleVertexArrays()
{
    Toggle(&demo.useVertexArrays);
    // arrayBase depends on useVertexArrays, so it is chosen again after the toggle.
    SelectArrayBase();
}

static void ToggleWireframe()
{
    Toggle(&demo.wireframe);
    SelectSphereList();
}

static void NextClipMode()
{
    demo.clipMode = demo.clipMode + 1 > 1 ? 0 : demo.clipMode + 1;
}

// Returns 1 when the key's change is one the status lines should show.
static int RunKey(signed char key)
{
    switch (key) {
    case 0x1B: ShellCloseWindow(); return 0;
    case ' ': PressSpace(); return 0;
    case '!': demo.fpsInterval = demo.fpsInterval == 1 ? 25 : 1; return 0;
    case '*': Toggle(&demo.arrayStrips); return 0;
    case '+': if (demo.sphereCount < kMaxSpheres) ChangeSphereCount(+1); return 0;
    case '-': if (demo.sphereCount > kMinSpheres) ChangeSphereCount(-1); return 0;
    case '1': Toggle(&demo.oneSphere); return 0;
    case '9': Toggle(&demo.alphaTestNever); return 1;
    // Changes nothing; returning 1 just brings the status lines up.
    case '?': return 1;
    case 'A': Toggle(&demo.antialiasLines); return 1;
    case 'a': Toggle(&demo.animate); return 0;
    case 'B': StartBenchmark(kBenchLong); return 0;
    case 'b': StartBenchmark(kBenchShort); return 0;
    // The mask wraps 3 back to 0.
    case 'C': case 'c': demo.cullMode = (demo.cullMode + 1) & 3; return 1;
    case 'D': case 'd': Toggle(&demo.doubleBuffer); return 0;
    case 'F': case 'f': Cycle(&demo.fogMode, 1); return 1;
    case 'G': Cycle(&demo.sceneMode, 2); return 0;
    case 'I': case 'i': Toggle(&demo.immediateMode); return 1;
    case 'K': case 'k': NextLightKind(); return 1;
    case 'L': if (demo.lightCount < 4) demo.lightCount += 1; return 1;
    case 'l': if (demo.lightCount > 0) demo.lightCount -= 1; return 1;
    case 'M': case 'm': Toggle(&demo.smoothShading); return 1;
    case 'N': case 'n': Toggle(&demo.arrayNormals); return 1;
    case 'Q': case 'q': ToggleSmall(); return 0;
    case 'R': case 'r': ToggleRange(); return 1;
    // The bound is tested before the step, so 9.5 still becomes 11.4, and further presses do
    // nothing.
    case 'S': if (demo.speed < 10.0f) demo.speed *= kFaster; return 0;
    case 's': if (demo.speed > 1.0f) demo.speed *= kSlower; return 0;
    case 'T': case 't': NextTextureMode(); return 1;
    case 'U': case 'u': NextClipMode(); return 1;
    case 'V': case 'v': ToggleVertexArrays(); return 1;
    case 'W': case 'w': ToggleWireframe(); return 1;
    case 'X': demo.offsetX += kOffsetStep; return 0;
    case 'x': demo.offsetX -= kOffsetStep; return 0;
    case 'Y': demo.offsetY += kOffsetStep; return 0;
    case 'y': demo.offsetY -= kOffsetStep; return 0;
    default: return 0;
    }
}

void RunKeyCommand(unsigned int character)
{
    // Only the low byte counts, and bytes from 0x80 up turn negative, so the lower bound below
    // rejects them: 0xE9 becomes -23.
    signed char key = (signed char)(character & 0xFF);
    // Escape and 'y' are the lowest and highest codes RunKey handles.
    if (key < 0x1B || key > 0x79)
        return;
    // Runs after the change, so the lines describe the new settings.
    if (RunKey(key))
        UpdateStatusText();
}
