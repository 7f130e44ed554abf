#include "validate/picture_check.h"

#include <cstdio>
#include <cstring>

#include "bench/frame_advance.h"
#include "geometry/vertex_array_range.h"
#include "input/keyboard.h"
#include "render/frame.h"
#include "render/framebuffer_object.h"
#include "render/lights.h"
#include "render/renderer_info.h"
#include "render/sphere_lists.h"
#include "state/demo_state.h"
#include "state/escaped_text.h"
#include "state/shell.h"
#include "state/shell_gl.h"
#include "validate/check_scenes.h"
#include "validate/expected_pictures.h"
#include "validate/picture_judge.h"

static const int kLineLength = 1000;
// The overlay's line in the overlay scene: fixed, unlike a measured rate.
static const char kOverlaySample[] = "60.0";

// Kept out of the stack: the state record and the pictures are large.
static DemoState startState;
static DemoState savedState;
static unsigned char drawn[kCheckMaxWidth * kCheckMaxHeight * 3];
static unsigned char halfDrawn[kCheckMaxWidth * kCheckMaxHeight * 3 / 4];
static unsigned char difference[3 * kCheckMaxWidth * kCheckMaxHeight * 3 / 4];
// The tally, kept apart from the state record that each scene starts over.
static int differing;
static char differingNames[kCheckNamesLength];
// The framebuffer object the scenes are drawn into, or none: the window.
static unsigned checkSurface[kFramebufferNames];

// Puts the settings and the animation of from back, keeping what belongs to
// the window, the context and the memory made since: the window's handles,
// the ring arrays (a new layout freed the old ones) and the texture already
// loaded into the GL.
void RestoreState(const DemoState& from)
{
    float* positions = demo.ringPositions;
    PackedRgb* colors = demo.ringColors;
    int slots = demo.ringSlots;
    int textureBuilt = demo.textureBuilt;
    demo = from;
    demo.ringPositions = positions;
    demo.ringColors = colors;
    demo.ringSlots = slots;
    demo.textureBuilt = textureBuilt;
    if (slots != demo.settings.sphereCount)
        ChangeSphereCount(0);
    ApplyLightKind(demo.settings.lightKind);
    SelectSphereList();
    SelectArrayBase();
}

void TakeDefaults(DemoState* state)
{
    static DemoState defaults;
    DemoState& s = *state;
    s.settings = defaults.settings;
    s.centerZ = defaults.centerZ;
    s.centerVelocityZ = defaults.centerVelocityZ;
    s.centerY = defaults.centerY;
    s.centerX = defaults.centerX;
    for (int ring = 0; ring < 3; ++ring)
        s.ringAngle[ring] = defaults.ringAngle[ring];
    s.huePhase = defaults.huePhase;
    s.frameCount = defaults.frameCount;
    s.benchState = defaults.benchState;
    s.benchKind = defaults.benchKind;
    s.benchRunning = defaults.benchRunning;
    s.statusUntil = defaults.statusUntil;
}

static void SetUpScene(const CheckScene& scene)
{
    RestoreState(startState);
    demo.clientWidth = scene.square ? kCheckSquareEdge : kCheckWidth;
    demo.clientHeight = scene.square ? kCheckSquareEdge : kCheckHeight;
    for (const char* key = scene.keys; *key != '\0'; ++key)
        RunKeyCommand((unsigned char)*key);
    for (int frame = 0; frame < scene.frames; ++frame)
        AdvanceFrame();
    demo.statusUntil = 0;
    if (scene.judge == kJudgeOverlay) {
        demo.settings.overlayMode = kOverlayFrameRate;
        snprintf(demo.resultLines[1], kTextLineLength, "%s", kOverlaySample);
    }
}

// After glFinish and before any swap: what a swap hands on is no longer the
// drawable's to read back.
static void ReadScene(int width, int height)
{
    glFinish();
    // A window's frame is drawn into its back buffer; a framebuffer object
    // has only the one colour buffer it reads by default.
    if (!demo.frameIntoObject)
        glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, drawn);
    if (!ShellRowsTopFirst())
        FlipRows(drawn, width, height);
}

static const ExpectedPicture* FindExpected(const char* name, int width, int height)
{
    for (int i = 0; i < kExpectedPictureCount; ++i) {
        const ExpectedPicture& picture = kExpectedPictures[i];
        if (strcmp(picture.name, name) == 0 && picture.width == width && picture.height == height)
            return &picture;
    }
    return nullptr;
}

// Offered for every scene: a shell keeps it only when asked to record new expectations.
static void OfferToExpect(const char* name, const unsigned char* rgb, int width, int height)
{
    char path[kLineLength];
    path[0] = '\0';
    if (ShellSavePicture(kPictureToExpect, name, rgb, width, height, path, (int)sizeof path) ||
        path[0] != '\0') {
        // The path is the user's folder's name, said on one line whatever it holds.
        char shown[kLineLength];
        EscapeWords(path, shown, (int)sizeof shown);
        char line[kLineLength + 100];
        snprintf(line, sizeof line, "# expected picture %s: %s", name, shown);
        ShellWriteLine(line);
    }
}

static void AppendSaved(const char* name, const unsigned char* rgb, int width, int height,
                        char* line, size_t size)
{
    char path[kLineLength];
    path[0] = '\0';
    int saved = ShellSavePicture(kPictureOfDifference, name, rgb, width, height, path,
                                 (int)sizeof path);
    size_t used = strlen(line);
    if (saved)
        snprintf(line + used, size - used, " | saved: %s", path);
    else if (path[0] != '\0')
        snprintf(line + used, size - used, " | not saved: %s", path);
}

static void DescribeVerdict(const CheckScene& scene, const PictureVerdict& verdict, char* line,
                            size_t size)
{
    int length = snprintf(line, size,
                          "%-8s %-28s %5d of %5d pixels off by more than %d (at most %d),"
                          " largest difference %d",
                          verdict.match ? "ok" : "differs", scene.name, verdict.off,
                          verdict.pixels, kChannelTolerance, verdict.allowed, verdict.largest);
    if (verdict.fineOff >= 0 && length > 0 && (size_t)length < size)
        length += snprintf(line + length, size - (size_t)length,
                           "; %d off by more than %d (at most %d); at most %d in a block of"
                           " %dx%d off by more than %d (at most %d)",
                           verdict.fineOff, kFineTolerance, verdict.fineAllowed, verdict.blockOff,
                           kBlockEdge, kBlockEdge, kBlockTolerance, kAllowedInBlock);
    if (verdict.ink >= 0 && length > 0 && (size_t)length < size)
        snprintf(line + length, size - (size_t)length, "; overlay: %d lit pixels (at least %d)",
                 verdict.ink, kOverlayInkPixels);
}

static void NoteDiffering(const char* name)
{
    differing += 1;
    size_t used = strlen(differingNames);
    snprintf(differingNames + used, sizeof differingNames - used, "%s%s", used ? ", " : "", name);
}

// Draws, reads and judges one scene, and says what it found.
static void JudgeScene(const CheckScene& scene)
{
    SetUpScene(scene);
    int width = demo.clientWidth;
    int height = demo.clientHeight;
    DrawFrame();
    ReadScene(width, height);
    int halfWidth = width / 2;
    int halfHeight = height / 2;
    HalvePicture(drawn, width, height, halfDrawn);
    OfferToExpect(scene.name, halfDrawn, halfWidth, halfHeight);
    char line[kLineLength];
    const ExpectedPicture* expected = FindExpected(scene.name, halfWidth, halfHeight);
    PictureVerdict verdict;
    memset(&verdict, 0, sizeof verdict);
    if (!expected) {
        verdict.match = 0;
        snprintf(line, sizeof line, "%-8s %-28s no expected picture of %dx%d in this program",
                 "differs", scene.name, halfWidth, halfHeight);
    } else {
        JudgePicture(halfDrawn, expected->rgb, halfWidth, halfHeight, scene.judge, &verdict);
        DescribeVerdict(scene, verdict, line, sizeof line);
        if (!verdict.match) {
            ComposeDifference(halfDrawn, expected->rgb, halfWidth, halfHeight, difference);
            AppendSaved(scene.name, difference, 3 * halfWidth, halfHeight, line, sizeof line);
        }
    }
    ShellWriteLine(line);
    if (!verdict.match)
        NoteDiffering(scene.name);
}

static void WriteHeader(const char* surface)
{
    char line[3 * kLineLength];
    snprintf(line, sizeof line,
             "picture check: %d scenes of %dx%d pixels (the small window's %dx%d), %d frames"
             " each (the deep ones %d), judged at half size | renderer: %s | drawn into: %s",
             kCheckSceneCount, kCheckWidth, kCheckHeight, kCheckSquareEdge, kCheckSquareEdge,
             kCheckFrames, kCheckDeepFrames, GlText(GL_RENDERER), surface);
    ShellWriteLine(line);
}

static void WriteVerdict()
{
    char line[kLineLength];
    if (demo.pictureCheck == kPictureOk)
        snprintf(line, sizeof line, "picture check: ok | %d of %d scenes match", demo.checkScenes,
                 demo.checkScenes);
    else
        snprintf(line, sizeof line, "picture check: differs | %d of %d scenes differ: %s",
                 demo.checkDiffering, demo.checkScenes, demo.checkDifferingNames);
    ShellWriteLine(line);
}

// The whole check, with the context bound; the surface is known to hold the scenes.
static void CheckEveryScene()
{
    for (int i = 0; i < kCheckSceneCount; ++i)
        JudgeScene(kCheckScenes[i]);
}

// Where the scenes are drawn: a framebuffer object of their size where the
// GL offers one, since no window covers it; else the window, said to be
// fully visible or not. Returns 1 when the surface holds what is drawn,
// 0 when it may not, -1 when the scenes cannot be drawn at all.
static int ChooseSurface(int useFramebufferObject, char* surface, int size)
{
    char why[kLineLength];
    why[0] = '\0';
    if (useFramebufferObject && LoadFramebufferObjects() &&
        CreateFramebufferObject(kCheckMaxWidth, kCheckMaxHeight, checkSurface, why,
                                (int)sizeof why)) {
        demo.frameIntoObject = 1;
        snprintf(surface, (size_t)size, "framebuffer object %dx%d", kCheckMaxWidth,
                 kCheckMaxHeight);
        return 1;
    }
    return ShellCheckSurface(kCheckMaxWidth, kCheckMaxHeight, surface, size);
}

int RunPictureCheck(int where)
{
    savedState = demo;
    differing = 0;
    differingNames[0] = '\0';
    char surface[kLineLength];
    int bound = ShellBindContext();
    int fit = bound ? ChooseSurface(where == kCheckInFramebufferObject, surface, (int)sizeof surface)
                    : -1;
    if (!bound)
        snprintf(surface, sizeof surface, "nothing: no window or context to draw with");
    WriteHeader(surface);
    if (fit >= 0) {
        startState = demo;
        TakeDefaults(&startState);
        CheckEveryScene();
    } else {
        differing = kCheckSceneCount;
        snprintf(differingNames, sizeof differingNames, "%s", "every scene (not drawn)");
    }
    if (checkSurface[0])
        DeleteFramebufferObject(checkSurface);
    if (bound)
        RestoreState(savedState);
    demo.pictureCheck = differing == 0 ? kPictureOk : kPictureDiffers;
    demo.checkScenes = kCheckSceneCount;
    demo.checkDiffering = differing;
    snprintf(demo.checkDifferingNames, sizeof demo.checkDifferingNames, "%s", differingNames);
    WriteVerdict();
    if (bound)
        ShellUnbindContext();
    return differing == 0;
}
