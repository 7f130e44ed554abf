#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "input/keyboard.h"
#include "bench/overlay.h"
#include "state/demo_state.h"
#include "support/gl_fixture.h"
#ifdef _WIN32
#include "win32/win32_state.h"
#else
#include "x11/x11_state.h"
#endif

namespace {

// Every field of the record, so that a key can be checked against all that
// it must leave alone. The settings are one entry: a setting added to them
// is compared with the others without being named here, and a field added
// to the record outside them is found missing by the key test's first check.
#define DEMO_FIELDS(X)                                                                        \
    X(settings) X(smallWindow) X(validate) X(keepSwapInterval)                               \
    X(centerZ) X(centerVelocityZ)                                                            \
    X(centerY) X(centerX) X(ringAngle) X(huePhase) X(centerColor) X(ringPositions)           \
    X(ringColors) X(ringSlots) X(frameCount) X(fpsStartTick) X(fpsFramesWaiting) X(rateFrames) \
    X(rateVertexArray) X(rateSphereMap) X(benchState) X(benchKind) X(benchPhaseTick)         \
    X(benchStartFrame) X(statusUntil) X(benchRunning) X(phaseRecords) X(resultLines)          \
    X(caption) X(shownCaption) X(shownSmall) X(statusLines) X(pictureCheck) X(checkScenes) X(checkDiffering) X(checkDifferingNames)    \
    X(frameLogName) X(frameLogFailed) X(frameLogWhy)                                         \
    X(shell) X(clientWidth) X(clientHeight)                                                  \
    X(listTextured) X(listPlain) X(listWire) X(currentList) X(fontListsPending)              \
    X(frameIntoObject) X(swapInterval)                                                       \
    X(varSupported) X(varEnabled) X(varAllocated) X(pfnVertexArrayRange)                     \
    X(pfnAllocateMemory) X(extensionsString) X(textureBuilt) X(meshBuilt) X(systemBlock)     \
    X(varBlock) X(arrayBase) X(triIndices) X(triIndexCount) X(stripIndexPool) X(stripTable)  \
    X(stripCount)

// Names of the fields in which a and b differ, or "" when none; within the
// settings, the first byte that differs. Each record's shell part is the one
// its shell pointer names, compared byte for byte.
std::string ChangedFields(const DemoState& a, const DemoState& b)
{
    std::unique_ptr<DemoState> same(new DemoState(a));
    same->shell = b.shell;
    std::string names;
#define COMPARE_FIELD(f)                                  \
    if (memcmp(&same->f, &b.f, sizeof b.f) != 0)          \
        names += " " #f;
    DEMO_FIELDS(COMPARE_FIELD)
#undef COMPARE_FIELD
    if (memcmp(a.shell, b.shell, sizeof(ShellState)) != 0)
        names += " shell";
    const unsigned char* x = (const unsigned char*)&a.settings;
    const unsigned char* y = (const unsigned char*)&b.settings;
    for (size_t i = 0; i < sizeof a.settings; ++i) {
        if (x[i] != y[i]) {
            names += " (at byte " + std::to_string(i) + " of the settings)";
            break;
        }
    }
    return names;
}

// The bytes of DemoState that no member covers: each member has an
// initializer, so records made in storage filled two ways differ only there.
std::vector<bool> PaddingBytes()
{
    typedef std::aligned_storage<sizeof(DemoState), alignof(DemoState)>::type Storage;
    std::unique_ptr<Storage> zeros(new Storage), ones(new Storage);
    void* (*volatile fill)(void*, int, size_t) = memset;  // not dropped as a dead store
    fill(zeros.get(), 0x00, sizeof(DemoState));
    fill(ones.get(), 0xFF, sizeof(DemoState));
    new (zeros.get()) DemoState;
    new (ones.get()) DemoState;
    std::vector<bool> padding(sizeof(DemoState));
    for (size_t i = 0; i < sizeof(DemoState); ++i)
        padding[i] = ((const unsigned char*)zeros.get())[i] != ((const unsigned char*)ones.get())[i];
    return padding;
}

// Offsets of the record's bytes that are neither padding nor in a listed
// field, or "" when the list covers the record.
std::string UnlistedBytes()
{
    std::vector<bool> covered = PaddingBytes();
    const unsigned char* base = (const unsigned char*)&demo;
#define COVER_FIELD(f)                                                       \
    for (size_t i = 0; i < sizeof demo.f; ++i)                               \
        covered[(size_t)((const unsigned char*)&demo.f - base) + i] = true;
    DEMO_FIELDS(COVER_FIELD)
#undef COVER_FIELD
    std::string unlisted;
    for (size_t i = 0; i < covered.size(); ++i)
        if (!covered[i] && (i == 0 || covered[i - 1]))
            unlisted += " " + std::to_string(i);
    return unlisted;
}

// A copy of the record and of its shell part, which the copy points to:
// kept for the whole run, since copies are compared long after.
std::unique_ptr<DemoState> Snapshot()
{
    static std::deque<ShellState> shells;
    shells.emplace_back();
    memcpy(static_cast<void*>(&shells.back()), demo.shell, sizeof(ShellState));
    std::unique_ptr<DemoState> copy(new DemoState);
    *copy = demo;
    copy->shell = &shells.back();
    return copy;
}

// The rectangle the shell keeps for restoring the window from its small size.
void CopySavedRectangle(ShellState& to, const ShellState& from)
{
#ifdef _WIN32
    to.savedRect = from.savedRect;
#else
    to.savedX = from.savedX;
    to.savedY = from.savedY;
    to.savedWidth = from.savedWidth;
    to.savedHeight = from.savedHeight;
#endif
}

// A field of the record that a key changes, read and written as a number.
struct Field {
    const char* name;
    double (*get)(const DemoState& d);
    void (*set)(DemoState& d, double value);
};

// The lambdas capture nothing, which lets them convert to the plain function pointers in Field.
// The setter casts to the field's own type, so one table of doubles serves both integer and float
// fields.
#define FIELD(f)                                                \
    {#f, [](const DemoState& d) { return (double)d.f; },        \
     [](DemoState& d, double v) { d.f = (decltype(d.f))v; }}

const Field kOverlay = FIELD(settings.overlayMode);
const Field kFpsInterval = FIELD(settings.fpsInterval);
const Field kArrayStrips = FIELD(settings.arrayStrips);
const Field kSpheres = FIELD(settings.sphereCount);
const Field kOneSphere = FIELD(settings.oneSphere);
const Field kAlphaNever = FIELD(settings.alphaTestNever);
const Field kAaLines = FIELD(settings.antialiasLines);
const Field kAnimate = FIELD(settings.animate);
const Field kBenchState = FIELD(benchState);
const Field kBenchKind = FIELD(benchKind);
const Field kCull = FIELD(settings.cullMode);
const Field kDouble = FIELD(settings.doubleBuffer);
const Field kFog = FIELD(settings.fogMode);
const Field kScene = FIELD(settings.sceneMode);
const Field kImmediate = FIELD(settings.immediateMode);
const Field kLightKind = FIELD(settings.lightKind);
const Field kLights = FIELD(settings.lightCount);
const Field kSmooth = FIELD(settings.smoothShading);
const Field kNormals = FIELD(settings.arrayNormals);
const Field kSmall = FIELD(smallWindow);
const Field kRange = FIELD(varEnabled);
const Field kSpeed = FIELD(settings.speed);
const Field kTexture = FIELD(settings.textureMode);
const Field kClip = FIELD(settings.clipMode);
const Field kArrays = FIELD(settings.useVertexArrays);
const Field kWire = FIELD(settings.wireframe);
const Field kOffsetX = FIELD(settings.offsetX);
const Field kOffsetY = FIELD(settings.offsetY);
#undef FIELD

// The value before is written straight into the record ahead of the press; the value after is what
// the press must leave. Equal values stand for a key that is at its limit.
struct Change {
    const Field* field;  // null: no change listed
    double before, after;
};

// Fields a key changes that the rows cannot give as numbers (new ring
// arrays, the list of the current mode, a window size the window manager
// chose): they are taken as the key left them; the ring slots are checked
// in the loop, the rest by later tests.
void FollowRings(DemoState& e)
{
    e.ringSlots = demo.ringSlots;
    e.ringPositions = demo.ringPositions;
    e.ringColors = demo.ringColors;
}

// The choice of list for each mode is checked in TextureAndWireframeKeysPickTheSphereList.
void FollowList(DemoState& e)
{
    e.currentList = demo.currentList;
}

void FollowArrayBase(DemoState& e)
{
    e.arrayBase = demo.arrayBase;
}

void FollowWindow(DemoState& e)
{
    CopySavedRectangle(*e.shell, *demo.shell);
    e.shownSmall = demo.shownSmall;
    e.clientWidth = demo.clientWidth;
    e.clientHeight = demo.clientHeight;
}

// One row per case of the key list a user reads (README's Keys table and the
// manual page's KEYS section); each key of a row ("Cc") must do the same.
// Values are worked out by hand from that list: 'S' multiplies the speed by
// 1.2 for 14 steps in all (1.2^0 ... 1.2^13: 1, 1.2, 1.44, 1.728, 2.0736,
// 2.48832, 2.985984, 3.5831808, 4.29981696, 5.15978035, 6.19173642,
// 7.43008371, 8.91610045, 10.69932054), so the 13th press ends on 10.6993 and
// a 14th leaves it; the cull cycle is back (1), front (2), both (3), none
// (0); lights run 0 to 4; spheres 12 to 32; refresh says whether the key
// shows the status lines.
struct KeyRow {
    // Each character is a key of its own, pressed from the same starting values.
    const char* keys;
    bool refresh;
    // Unused entries are zero-filled, so their field is null and the loops skip them; the "?" row
    // lists no change at all.
    Change changes[2];
    // Called on the expected record after the press, or null when the listed changes are all that
    // may happen.
    void (*follow)(DemoState& e);
};

const KeyRow kKeyTable[] = {
    {" ", false, {{&kOverlay, 0, 1}}, nullptr},
    {" ", false, {{&kOverlay, 1, 2}}, nullptr},
    {" ", false, {{&kOverlay, 2, 0}}, nullptr},
    {"!", false, {{&kFpsInterval, 25, 1}}, nullptr},
    {"!", false, {{&kFpsInterval, 1, 25}}, nullptr},
    {"*", false, {{&kArrayStrips, 1, 0}}, nullptr},
    {"*", false, {{&kArrayStrips, 0, 1}}, nullptr},
    {"+", false, {{&kSpheres, 20, 21}}, FollowRings},
    {"+", false, {{&kSpheres, 31, 32}}, FollowRings},
    {"+", false, {{&kSpheres, 32, 32}}, FollowRings},
    {"-", false, {{&kSpheres, 20, 19}}, FollowRings},
    {"-", false, {{&kSpheres, 13, 12}}, FollowRings},
    {"-", false, {{&kSpheres, 12, 12}}, FollowRings},
    {"1", false, {{&kOneSphere, 0, 1}}, nullptr},
    {"1", false, {{&kOneSphere, 1, 0}}, nullptr},
    {"9", true, {{&kAlphaNever, 0, 1}}, nullptr},
    {"9", true, {{&kAlphaNever, 1, 0}}, nullptr},
    {"?", true, {}, nullptr},
    {"A", true, {{&kAaLines, 0, 1}}, nullptr},
    {"A", true, {{&kAaLines, 1, 0}}, nullptr},
    {"a", false, {{&kAnimate, 1, 0}}, nullptr},
    {"a", false, {{&kAnimate, 0, 1}}, nullptr},
    {"B", false, {{&kBenchState, 0, 1}, {&kBenchKind, 0, 3}}, nullptr},
    {"b", false, {{&kBenchState, 0, 1}, {&kBenchKind, 0, 1}}, nullptr},
    {"Cc", true, {{&kCull, 1, 2}}, nullptr},
    {"Cc", true, {{&kCull, 2, 3}}, nullptr},
    {"Cc", true, {{&kCull, 3, 0}}, nullptr},
    {"Cc", true, {{&kCull, 0, 1}}, nullptr},
    {"Dd", false, {{&kDouble, 1, 0}}, nullptr},
    {"Dd", false, {{&kDouble, 0, 1}}, nullptr},
    {"Ff", true, {{&kFog, 0, 1}}, nullptr},
    {"Ff", true, {{&kFog, 1, 0}}, nullptr},
    {"G", false, {{&kScene, 0, 1}}, nullptr},
    {"G", false, {{&kScene, 1, 2}}, nullptr},
    {"G", false, {{&kScene, 2, 0}}, nullptr},
    {"Ii", true, {{&kImmediate, 0, 1}}, nullptr},
    {"Ii", true, {{&kImmediate, 1, 0}}, nullptr},
    {"Kk", true, {{&kLightKind, 0, 2}}, nullptr},
    {"Kk", true, {{&kLightKind, 2, 0}}, nullptr},
    {"L", true, {{&kLights, 1, 2}}, nullptr},
    {"L", true, {{&kLights, 3, 4}}, nullptr},
    {"L", true, {{&kLights, 4, 4}}, nullptr},
    {"l", true, {{&kLights, 4, 3}}, nullptr},
    {"l", true, {{&kLights, 1, 0}}, nullptr},
    {"l", true, {{&kLights, 0, 0}}, nullptr},
    {"Mm", true, {{&kSmooth, 1, 0}}, nullptr},
    {"Mm", true, {{&kSmooth, 0, 1}}, nullptr},
    {"Nn", true, {{&kNormals, 1, 0}}, nullptr},
    {"Nn", true, {{&kNormals, 0, 1}}, nullptr},
    {"Qq", false, {{&kSmall, 0, 1}}, FollowWindow},
    {"Qq", false, {{&kSmall, 1, 0}}, FollowWindow},
    // Without the extension (these GLs): the range stays off.
    {"Rr", true, {{&kRange, 0, 0}}, FollowArrayBase},
    {"S", false, {{&kSpeed, 1.0, 1.2}}, nullptr},
    {"S", false, {{&kSpeed, 1.2, 1.44}}, nullptr},
    {"S", false, {{&kSpeed, 8.91610045, 10.69932054}}, nullptr},
    {"S", false, {{&kSpeed, 10.69932054, 10.69932054}}, nullptr},
    {"s", false, {{&kSpeed, 1.44, 1.2}}, nullptr},
    {"s", false, {{&kSpeed, 1.2, 1.0}}, nullptr},
    {"s", false, {{&kSpeed, 1.0, 1.0}}, nullptr},
    {"Tt", true, {{&kTexture, 0, 1}}, FollowList},
    {"Tt", true, {{&kTexture, 1, 2}}, FollowList},
    {"Tt", true, {{&kTexture, 2, 0}}, FollowList},
    {"Uu", true, {{&kClip, 0, 1}}, nullptr},
    {"Uu", true, {{&kClip, 1, 0}}, nullptr},
    {"Vv", true, {{&kArrays, 0, 1}}, FollowArrayBase},
    {"Vv", true, {{&kArrays, 1, 0}}, FollowArrayBase},
    {"Ww", true, {{&kWire, 0, 1}}, FollowList},
    {"Ww", true, {{&kWire, 1, 0}}, FollowList},
    {"X", false, {{&kOffsetX, 0.0, 0.1}}, nullptr},
    {"x", false, {{&kOffsetX, 0.0, -0.1}}, nullptr},
    {"Y", false, {{&kOffsetY, 0.0, 0.1}}, nullptr},
    {"y", false, {{&kOffsetY, 0.0, -0.1}}, nullptr},
};

bool InKeyTable(int code)
{
    for (const KeyRow& row : kKeyTable)
        for (const char* k = row.keys; *k; ++k)
            if ((unsigned char)*k == code)
                return true;
    // The character is compared as unsigned because the codes run from 0 to 255, while a plain
    // char may be negative.
    return false;
}

// With the clock held here, a status refresh must set its end to exactly 5000 + 2000 = 7000.
const Tick kPressTick = 5000;

using KeyTest = MainWindowTest;

TEST_F(KeyTest, EveryKeyOfTheTableChangesItsFieldsAndNothingElse)
{
    UseFakeClock(kPressTick);
    CreateWindowOfClientSize(240, 160);
    EXPECT_EQ("", UnlistedBytes()) << "offsets of fields missing from the list";
    for (const KeyRow& row : kKeyTable) {
        if (row.changes[0].field == &kRange && demo.varSupported)
            continue;  // the range keys with the extension have a test of their own
        for (const char* k = row.keys; *k; ++k) {
            const Change* first = &row.changes[0];
            SCOPED_TRACE(std::string("key '") + *k + "' " + (first->field ? first->field->name : "") +
                         " from " + std::to_string(first->before));
            for (const Change& c : row.changes)
                if (c.field)
                    c.field->set(demo, c.before);
            demo.statusUntil = 0;
            std::unique_ptr<DemoState> expected = Snapshot();
            Press((unsigned char)*k);
            for (const Change& c : row.changes) {
                if (!c.field)
                    continue;
                // Float fields are products of float steps: a few units of
                // the last place from the decimal worked out by hand.
                double tolerance = 1e-5 * (1.0 + std::fabs(c.after));
                EXPECT_NEAR(c.after, c.field->get(demo), tolerance) << c.field->name;
                c.field->set(*expected, c.field->get(demo));
                if (c.field == &kSpheres && c.after != c.before) {
                    EXPECT_EQ(c.after, demo.ringSlots) << "a ring slot for each sphere";
                }
            }
            if (row.follow)
                row.follow(*expected);
            if (row.refresh) {
                EXPECT_EQ(kPressTick + 2000, demo.statusUntil) << "status refreshed";
                EXPECT_EQ(0, strncmp("Cull ", demo.statusLines[0], 5));
                expected->statusUntil = demo.statusUntil;
                memcpy(expected->statusLines, demo.statusLines, sizeof demo.statusLines);
            } else {
                EXPECT_EQ(0u, demo.statusUntil) << "no status refresh";
            }
            EXPECT_EQ("", ChangedFields(*expected, demo));
            // A started benchmark would silence the status of later keys.
            demo.benchState = kBenchIdle;
        }
    }
}

TEST_F(KeyTest, CodesOutsideTheTableDoNothing)
{
    UseFakeClock(kPressTick);
    CreateWindowOfClientSize(240, 160);
    int tried = 0;
    for (int code = 0; code < 256; ++code) {
        if (code == 0x1B || InKeyTable(code))
            continue;
        std::unique_ptr<DemoState> before = Snapshot();
        Press(code);
        EXPECT_EQ("", ChangedFields(*before, demo)) << "code 0x" << std::hex << code;
        ++tried;
    }
    EXPECT_EQ(256 - 1 - 47, tried) << "the table names 47 codes besides Esc";
    EXPECT_TRUE(MainWindowIsOpen());

    // Only the low byte counts, taken as a signed character: 'C' with bit 7
    // set is no 'C', but with higher bits of wParam set it is.
    Press(0x80 | 'C');
    EXPECT_EQ(1, demo.settings.cullMode);
    Press(0x100 | 'C');
    EXPECT_EQ(2, demo.settings.cullMode);
}

TEST_F(KeyTest, EscapeDestroysTheWindowAndQuitsWithZero)
{
    CreateWindowOfClientSize(200, 120);
    Press(0x1B);
    // The window is already gone when the press returns; the message loop then ends and hands back
    // the exit code 0.
    EXPECT_FALSE(MainWindowIsOpen());
    EXPECT_EQ(0, PumpMessages());
}

// The 14 speeds of the key list, 1.2^0 to 1.2^13, multiplied out by hand.
TEST_F(KeyTest, SpeedClimbsThirteenRungsAndComesBackToExactlyOne)
{
    CreateWindowOfClientSize(200, 120);
    const double rungs[14] = {1.0,        1.2,        1.44,       1.728,      2.0736,
                              2.48832,    2.985984,   3.5831808,  4.29981696, 5.15978035,
                              6.19173642, 7.43008371, 8.91610045, 10.69932054};
    EXPECT_EQ(1.0f, demo.settings.speed);
    for (int k = 1; k <= 13; ++k) {
        Press('S');
        EXPECT_NEAR(rungs[k], demo.settings.speed, 1e-5 * rungs[k]) << "press " << k;
    }
    Press('S');
    EXPECT_NEAR(10.69932054, demo.settings.speed, 1e-4) << "the fourteenth press leaves the top rung";
    for (int k = 12; k >= 0; --k) {
        Press('s');
        EXPECT_NEAR(rungs[k], demo.settings.speed, 1e-5 * rungs[k]) << "down to rung " << k;
    }
    EXPECT_EQ(1.0f, demo.settings.speed) << "the bottom is exactly where the speed started";
    Press('s');
    EXPECT_EQ(1.0f, demo.settings.speed);
}

TEST_F(KeyTest, HoldingPlusOrMinusStopsAtTheSphereLimits)
{
    CreateWindowOfClientSize(200, 120);
    for (int i = 0; i < 20; ++i)
        Press('+');
    EXPECT_EQ(32, demo.settings.sphereCount);
    EXPECT_EQ(32, demo.ringSlots);
    EXPECT_EQ(0, demo.fontListsPending);
    for (int i = 0; i < 30; ++i)
        Press('-');
    EXPECT_EQ(12, demo.settings.sphereCount);
    EXPECT_EQ(12, demo.ringSlots);
    EXPECT_TRUE(glIsList(demo.listTextured));
    EXPECT_TRUE(glIsList(demo.listWire));
}

TEST_F(KeyTest, LightCountStopsAtZeroAndFourYetRefreshesTheStatusThere)
{
    UseFakeClock(kPressTick);
    CreateWindowOfClientSize(200, 120);
    struct { char key; int count; } presses[] = {
        {'L', 2}, {'L', 3}, {'L', 4}, {'L', 4}, {'l', 3}, {'l', 2}, {'l', 1}, {'l', 0}, {'l', 0},
    };
    for (const auto& p : presses) {
        demo.statusUntil = 0;
        Press(p.key);
        EXPECT_EQ(p.count, demo.settings.lightCount) << p.key;
        EXPECT_EQ(kPressTick + 2000, demo.statusUntil) << p.key << " to " << p.count;
    }
    EXPECT_STREQ("0 Infinite Lights", demo.statusLines[1]);
}

TEST_F(KeyTest, CullCyclesBackFrontBothNoneBack)
{
    CreateWindowOfClientSize(200, 120);
    const int expected[] = {2, 3, 0, 1, 2};
    EXPECT_EQ(1, demo.settings.cullMode);
    for (int i = 0; i < 5; ++i) {
        Press(i % 2 ? 'c' : 'C');
        EXPECT_EQ(expected[i], demo.settings.cullMode) << i;
    }
}

TEST_F(KeyTest, LightKindAlternatesAndIsAppliedToTheLights)
{
    CreateWindowOfClientSize(200, 120);
    struct { char key; int kind; GLfloat cutoff; const char* line; } steps[] = {
        {'K', 2, 60.0f, "1 Spotlights"},
        {'k', 0, 180.0f, "1 Infinite Lights"},
        {'k', 2, 60.0f, "1 Spotlights"},
        {'K', 0, 180.0f, "1 Infinite Lights"},
    };
    for (const auto& s : steps) {
        Press(s.key);
        EXPECT_EQ(s.kind, demo.settings.lightKind);
        EXPECT_STREQ(s.line, demo.statusLines[1]);
        for (int n = 0; n < 4; ++n) {
            GLfloat cutoff = 0, position[4] = {};
            glGetLightfv(GL_LIGHT0 + n, GL_SPOT_CUTOFF, &cutoff);
            glGetLightfv(GL_LIGHT0 + n, GL_POSITION, position);
            EXPECT_EQ(s.cutoff, cutoff) << "light " << n << " kind " << s.kind;
            EXPECT_EQ(s.kind == 2 ? 1.0f : 0.0f, position[3]) << "spotlights are local";
        }
    }
}

TEST_F(KeyTest, TextureAndWireframeKeysPickTheSphereList)
{
    CreateWindowOfClientSize(200, 120);
    struct { char key; int textureMode; int wireframe; GLuint DemoState::*list; } steps[] = {
        {'T', 1, 0, &DemoState::listTextured},
        {'t', 2, 0, &DemoState::listPlain},
        {'T', 0, 0, &DemoState::listPlain},
        {'T', 1, 0, &DemoState::listTextured},
        {'W', 1, 1, &DemoState::listWire},
        {'t', 2, 1, &DemoState::listWire},
        {'w', 2, 0, &DemoState::listPlain},
    };
    for (const auto& s : steps) {
        Press(s.key);
        EXPECT_EQ(s.textureMode, demo.settings.textureMode) << s.key;
        EXPECT_EQ(s.wireframe, demo.settings.wireframe) << s.key;
        EXPECT_EQ(demo.*s.list, demo.currentList) << s.key << " to mode " << s.textureMode;
    }
}

TEST_F(KeyTest, RangeKeyWithoutTheExtensionOnlyRefreshesTheStatus)
{
    UseFakeClock(kPressTick);
    CreateWindowOfClientSize(200, 120);
    // With the extension present the key may turn the range on, and the expectations below would
    // not apply.
    if (demo.varSupported)
        GTEST_SKIP() << "this GL offers the vertex-array-range extension";
    for (char key : {'R', 'r'}) {
        demo.statusUntil = 0;
        Press(key);
        EXPECT_EQ(0, demo.varEnabled);
        EXPECT_EQ(demo.systemBlock, demo.arrayBase);
        EXPECT_EQ(kPressTick + 2000, demo.statusUntil);
        // The program's own context must still be the current one after the key.
        EXPECT_EQ(ProgramGlContext(), CurrentGlContext()) << "no rebinding without the extension";
    }
}

TEST_F(KeyTest, SpaceCyclesTheOverlayOrStopsABenchmark)
{
    CreateWindowOfClientSize(200, 120);
    for (int expected : {1, 2, 0, 1}) {
        Press(' ');
        EXPECT_EQ(expected, demo.settings.overlayMode);
        EXPECT_EQ(kBenchIdle, demo.benchState);
    }
    for (int state : {kBenchStart, kBenchSettleFirst, kBenchMeasureFirst, kBenchMeasureArrays,
                      kBenchMeasureSphereMap, kBenchShowingResults, kBenchLeave}) {
        demo.benchState = state;
        demo.settings.overlayMode = kOverlayLongResults;
        Press(' ');
        EXPECT_EQ(kBenchLeave, demo.benchState) << state;
        EXPECT_EQ(0, demo.settings.overlayMode) << state;
    }
}

TEST_F(KeyTest, KeysActDuringABenchmarkButShowNoStatus)
{
    UseFakeClock(kPressTick);
    CreateWindowOfClientSize(200, 120);
    demo.benchState = kBenchMeasureArrays;
    Press('C');
    Press('L');
    Press('W');
    EXPECT_EQ(2, demo.settings.cullMode);
    EXPECT_EQ(2, demo.settings.lightCount);
    EXPECT_EQ(demo.listWire, demo.currentList);
    EXPECT_EQ(0u, demo.statusUntil);
    EXPECT_STREQ("", demo.statusLines[0]);

    Press('b');
    EXPECT_EQ(kBenchStart, demo.benchState) << "b restarts a running benchmark";
    EXPECT_EQ(kBenchShort, demo.benchKind);
}

}  // namespace
