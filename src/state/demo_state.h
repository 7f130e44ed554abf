// The one record of program-wide state, with its defaults.
#ifndef QUARBLE_DEMO_STATE_H
#define QUARBLE_DEMO_STATE_H

#include "state/bench_phases.h"
#include "state/gl_api.h"
#include "state/shell.h"
#include "state/shell_gl.h"

// ---------------------------------------------------------------- Definitions

const int kTextLineLength = 64;
const int kStatusLineCount = 7;
const int kResultLineCount = 4;

const int kGridColumns = 33;                       // 32 longitudes plus the seam copy
const int kGridRows = 33;                          // pole to pole
const int kVertexCount = kGridColumns * kGridRows; // 1,089
const int kTriIndexCapacity = 5952;
const int kStripIndexCapacity = 3968;
const int kStripTableCapacity = 34;

// The most phases a run times, and the most frames a phase times.
const int kRecordPhaseCount = PhaseCountOf(kBenchLong) > PhaseCountOf(kBenchShort)
                                  ? PhaseCountOf(kBenchLong)
                                  : PhaseCountOf(kBenchShort);
const int kRecordFrameCapacity = MostPhaseFrames();

// What the overlay shows when no status lines are up (overlayMode).
const int kOverlayNone = 0;
const int kOverlayFrameRate = 1;      // result line 1: the frame-rate sample
const int kOverlayTriangleRate = 2;   // the same, as millions of triangles a second
const int kOverlayShortResult = 3;    // after a short run: drawn as 1 and 2
const int kOverlayLongResults = 5;    // after a long run: the four result lines

// What the picture check found, as the frame record reports it.
const int kPictureNotChecked = 0;
const int kPictureOk = 1;
const int kPictureDiffers = 2;
const int kCheckNamesLength = 512;

// The name the frame logs' files begin with, and what a failed one says.
const int kFrameLogNameLength = 1024;
const int kFrameLogWhyLength = 1400;

// A colour in one int: red in bits 0-7, green 8-15, blue 16-23.
typedef unsigned int PackedRgb;

// The sphere's vertex data as three tightly packed planes, so that one
// vertex-array range covers every array the array path reads.
struct VertexBlock {
    float positions[kVertexCount][3];
    float normals[kVertexCount][3];
    float texCoords[kVertexCount][2];
};
const int kVertexBlockSize = 34848;
const int kNormalsOffset = 13068;
const int kTexCoordsOffset = 26136;

// One fan or strip of the sphere.
struct StripEntry {
    GLenum mode;            // GL_TRIANGLE_FAN or GL_TRIANGLE_STRIP
    int count;              // indices in the primitive
    unsigned int* indices;  // first index, inside stripIndexPool
};

// Entry points of the vertex-array-range extension, as it publishes them.
typedef void(QUARBLE_GL_ENTRY* VertexArrayRangeProc)(GLsizei length, const GLvoid* pointer);
typedef void*(QUARBLE_GL_ENTRY* AllocateMemoryProc)(GLsizei size, GLfloat readFrequency,
                                            GLfloat writeFrequency, GLfloat priority);

// Every timed frame of one benchmark phase, on the fine clock. Made with the
// state record, so that timing a frame only stores a number.
struct PhaseRecord {
    long long stampNs[kRecordFrameCapacity + 1] = {};  // fine clock at the start, then after each frame
    int frames = 0;                  // frames the phase times; 0: not begun
    int stamped = 0;                 // stamps taken, start included
    int cpuKnown = 0;                // 1: both CPU readings below were given
    long long cpuStartUs[2] = {};    // process CPU time at the start: user, system
    long long cpuEndUs[2] = {};      // and at the end of the phase
    int elapsedMs = 0;               // the phase's time on the tick, as its figure uses
    int rounds = 0;                  // rounds of `frames` frames timed; the stamps are the last one's
    long long firstStartNs = 0;      // fine clock at the start of the first round
    int tickStepMs = 0;              // least step of the tick seen between frames; 0: none
    Tick lastTick = 0;               // the tick at the phase's previous frame
};

// ---------------------------------------------------------------- Data

// What the keys (and the benchmark's phases) set in the scene: one record,
// so that the check scenes start every scene from the defaults in one
// assignment, and a setting added here is reset with the others and seen by
// the key tests.
struct DemoSettings {
    int animate = 1;                 // 1: render whenever the queue is empty
    int sphereCount = 20;            // spheres per ring, 12..32
    float speed = 1.0f;              // animation speed factor, 1.2^k, k = 0..13
    int lightCount = 1;              // lights switched on, 0..4
    int lightKind = 0;               // 0 infinite lights, 2 spotlights
    int cullMode = 1;                // 0 none, 1 back, 2 front, 3 front and back
    int fogMode = 0;                 // 1: linear fog, fog colour as clear colour
    float offsetX = 0.0f;            // x offset of all spheres, eye units
    float offsetY = 0.0f;            // y offset of all spheres, eye units
    int fpsInterval = 25;            // frames per frame-rate sample: 25 or 1
    int immediateMode = 0;           // 1: glBegin/glEnd spheres (without arrays)
    int smoothShading = 1;           // 1 smooth, 0 flat
    int wireframe = 0;               // 1: prism and list/immediate spheres as lines
    int antialiasLines = 0;          // 1: smoothed, blended wireframe lines
    int doubleBuffer = 1;            // 1: back buffer and swap; 0: front buffer
    unsigned int clipMode = 0;       // 1: user clip plane with a translucent pass
    int sceneMode = 0;               // 0 spheres, 1 spheres and prism, 2 prism
    int useVertexArrays = 0;         // 1: spheres from vertex arrays
    int textureMode = 0;             // 0 none, 1 checker, 2 checker by sphere map
    int arrayNormals = 1;            // 1: the array path supplies normals
    int oneSphere = 0;               // 1: only the centre sphere, pinned at z -3
    int alphaTestNever = 0;          // 1: alpha test rejecting every fragment
    int arrayStrips = 1;             // 1: array path draws fans and strips
    int overlayMode = kOverlayNone;  // kOverlay...: 0 none, 1 fps, 2 M Tri/Sec, 3/5 after a run
};

struct DemoState {
    // Settings: keyboard, command line, benchmark
    DemoSettings settings;           // what the keys set in the scene
    int smallWindow = 0;             // 1: the window has the small size
    int validate = 0;                // 1: check the pictures before anything else
    int keepSwapInterval = 0;        // 1 (--vsync): the driver's swap interval, else 0

    // Animation
    float centerZ = -3.0f;           // eye z of the centre sphere
    float centerVelocityZ = -0.5f;   // z step of the centre sphere per frame
    float centerY = 0.0f;            // eye y of the centre sphere
    float centerX = 0.0f;            // eye x of the centre sphere
    float ringAngle[3] = {0, 0, 0};  // ring rotations about the view axis, degrees
    float huePhase = 0.0f;           // colour phase of the centre sphere, cycles
    PackedRgb centerColor = 0;       // colour of the centre sphere
    float* ringPositions = nullptr;  // sphereCount triples (x, y, z) of ring slots
    PackedRgb* ringColors = nullptr; // sphereCount colours of ring slots
    int ringSlots = 0;               // slots in the arrays above

    // Measurement and benchmark
    int frameCount = 0;              // frames advanced since the last reset
    Tick fpsStartTick = 0;           // tick of the last frame-rate sample, ms
    int fpsFramesWaiting = 0;        // frames of samples put off as too short to time
    float rateFrames = 0.0f;         // frames/s: last sample or first measurement
    float rateVertexArray = 0.0f;    // frames/s of the vertex-array phase
    float rateSphereMap = 0.0f;      // frames/s of the sphere-map phase
    int benchState = kBenchIdle;     // kBench... state of the benchmark
    int benchKind = 0;               // kBenchShort or kBenchLong; 0 before the first run
    Tick benchPhaseTick = 0;         // start of the current settle or measurement, ms
    int benchStartFrame = 0;         // frameCount at the start of a measurement
    Tick statusUntil = 0;            // tick until which status lines show; 0 hidden
    int benchRunning = 0;            // kind of the run under way until its results; 0 none
    PhaseRecord phaseRecords[kRecordPhaseCount];  // the frames of the run's phases
    char caption[kTextLineLength] = {};  // what the window's caption shows; "" the title
    char shownCaption[kTextLineLength] = {};  // caption as a window last showed it
    int shownSmall = 0;              // smallWindow as a window last took it
    char resultLines[kResultLineCount][kTextLineLength] = {};  // results, fps sample
    char statusLines[kStatusLineCount][kTextLineLength] = {};  // settings description
    int pictureCheck = 0;            // kPictureNotChecked, kPictureOk or kPictureDiffers
    int checkScenes = 0;             // scenes the picture check drew
    int checkDiffering = 0;          // of those, scenes that did not match
    char checkDifferingNames[kCheckNamesLength] = {};  // their names, comma-separated
    char frameLogName[kFrameLogNameLength] = {};  // --frame-log: its files' names begin so; "" none
    int frameLogFailed = 0;          // 1: a frame log could not be written
    char frameLogWhy[kFrameLogWhyLength] = {};    // which file, and the system's reason

    // Window, rendering context and display lists
    ShellState* shell = &shellState;  // the shell's part: its window, context and options
    int clientWidth = 0;             // client width from the window system, pixels
    int clientHeight = 0;            // client height from the window system, pixels
    GLuint listTextured = 0;         // solid sphere with texture coordinates
    GLuint listPlain = 0;            // solid sphere without texture coordinates
    GLuint listWire = 0;             // wireframe sphere
    GLuint currentList = 0;          // list of the display-list path
    int fontListsPending = 1;        // 1 until the bitmap-font lists exist
    int frameIntoObject = 0;         // 1: frames go to a framebuffer object, whose one
                                     //   colour buffer takes no glDrawBuffer
    int swapInterval = kSwapNotSet;  // the interval in force, or kSwap...: what swaps wait for

    // Extension and texture state
    int varSupported = 0;            // 1: GL_NV_vertex_array_range is offered
    int varEnabled = 0;              // 1: the range client state is enabled
    int varAllocated = 0;            // 1: driver memory was requested
    VertexArrayRangeProc pfnVertexArrayRange = nullptr;  // glVertexArrayRangeNV
    AllocateMemoryProc pfnAllocateMemory = nullptr;      // the system's allocator
    const char* extensionsString = nullptr;              // GL extensions, fetched once
    int textureBuilt = 0;            // 1: checker texture loaded

    // Geometry storage
    int meshBuilt = 0;               // 1 once the mesh and index lists exist
    VertexBlock* systemBlock = nullptr;  // vertex block in heap memory
    VertexBlock* varBlock = nullptr;     // vertex block in driver memory, or null
    VertexBlock* arrayBase = nullptr;    // the block the drawing paths read
    unsigned int triIndices[kTriIndexCapacity] = {};        // triangle list
    int triIndexCount = 0;                                   // entries used
    unsigned int stripIndexPool[kStripIndexCapacity] = {};  // fan and strip indices
    StripEntry stripTable[kStripTableCapacity] = {};         // one per fan or strip
    int stripCount = 0;                                      // entries used
};

extern DemoState demo;

// User clip planes (a, b, c, d) in eye coordinates: one side, then the other.
extern const GLdouble clipPlanes[2][4];

// Puts every field back to its default (for tests that start over).
void ResetDemoState();

#endif
