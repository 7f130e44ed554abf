/*
 * Presses keys on a real main window and checks what they do to the shared record demo. The broad
 * test copies the record, presses a key, applies the matching row of kKeyTable to the copy and
 * compares the two field by field, so an unexpected side effect shows up by field name. A second
 * test sends the codes that the table lacks and expects no change. The rest follow single keys
 * through their limits, cycles and GL effects. State carries over from press to press within a
 * test, so the order of presses matters.
 */
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "input/keyboard.h"
#include "bench/overlay.h"
#include "state/demo_state.h"
#include "support/gl_fixture.h"

namespace {

// Every field of the record, so that a key can be checked against all that
// it must leave alone.
#define DEMO_FIELDS(X)                                                                        \
    X(animate) X(sphereCount) X(speed) X(lightCount) X(lightKind) X(smallWindow)             \
    X(cullMode) X(fogMode) X(offsetX) X(offsetY) X(fpsInterval) X(immediateMode)             \
    X(smoothShading) X(wireframe) X(antialiasLines) X(doubleBuffer) X(clipMode)              \
    X(sceneMode) X(useVertexArrays) X(textureMode) X(arrayNormals) X(oneSphere)              \
    X(alphaTestNever) X(arrayStrips) X(overlayMode) X(centerZ) X(centerVelocityZ)            \
    X(centerY) X(centerX) X(ringAngle) X(huePhase) X(centerColor) X(ringPositions)           \
    X(ringColors) X(ringSlots) X(frameCount) X(fpsStartTick) X(rateFrames)                   \
    X(rateVertexArray) X(rateSphereMap) X(benchState) X(benchKind) X(benchPhaseTick)         \
    X(benchStartFrame) X(statusUntil) X(benchRunning) X(phaseRecords) X(resultLines)          \
    X(statusLines) X(shell)                                                                  \
    X(clientWidth) X(clientHeight)                                                          \
    X(listTextured) X(listPlain) X(listWire) X(currentList) X(fontListsPending)              \
    X(varSupported) X(varEnabled) X(varAllocated) X(pfnVertexArrayRange)                     \
    X(pfnAllocateMemory) X(extensionsString) X(textureBuilt) X(meshBuilt) X(systemBlock)     \
    X(varBlock) X(arrayBase) X(triIndices) X(triIndexCount) X(stripIndexPool) X(stripTable)  \
    X(stripCount)

// Names of the fields in which a and b differ, or "" when none.
std::string ChangedFields(const DemoState& a, const DemoState& b)
{
    // Fields are compared as raw bytes, which lets one macro serve numbers, arrays, pointers and
    // structs alike. Pointers are thus compared as addresses, not by what they point at, and
    // floats must match to the last bit.
    std::string names;
#define COMPARE_FIELD(f)                          \
    if (memcmp(&a.f, &b.f, sizeof a.f) != 0)      \
        names += " " #f;
    DEMO_FIELDS(COMPARE_FIELD)
#undef COMPARE_FIELD
    return names;
}

size_t ListedFieldBytes()
{
    // Adds up the fields without the padding between them, so the sum can be smaller than
    // sizeof(DemoState).
    size_t bytes = 0;
#define ADD_FIELD(f) bytes += sizeof demo.f;
    DEMO_FIELDS(ADD_FIELD)
#undef ADD_FIELD
    return bytes;
}

std::unique_ptr<DemoState> Snapshot()
{
    // The copy lives on the heap and belongs to the caller, who may alter it without touching
    // demo.
    std::unique_ptr<DemoState> copy(new DemoState);
    *copy = demo;
    return copy;
}

// The rectangle the shell keeps for restoring the window from its small size.
void CopySavedRectangle(ShellState& to, const ShellState& from)
{
#ifdef _WIN32
    // Nothing but the saved rectangle is taken over: shell is compared as one field, so a change
    // to another part of it is still reported.
    to.savedRect = from.savedRect;
#else
    to.savedX = from.savedX;
    to.savedY = from.savedY;
    to.savedWidth = from.savedWidth;
    to.savedHeight = from.savedHeight;
#endif
}

void Toggle(int& flag)
{
    flag = flag ? 0 : 1;
}

GLuint ExpectedList(const DemoState& e)
{
    // Wireframe wins over the texture mode. Without it, mode 1 takes the textured list and modes 0
    // and 2 the plain one. Callers must change e first and ask afterwards.
    if (e.wireframe)
        return e.listWire;
    return e.textureMode == 1 ? e.listTextured : e.listPlain;
}

// One row per key of the table: every key of the row does the same thing.
// apply turns a copy of the record as it was before the key into what it
// must be after; it may read demo for what the key cannot predict (new
// ring arrays, a window size the window manager chose). What a key does
// outside the record is checked by the tests after this one.
struct KeyRow {
    // One character per key, so "Cc" stands for two keys with the same effect, while "G" alone
    // says that 'g' is not in the table.
    const char* keys;
    // Whether the key also refreshes the status lines and the time until which they show.
    bool refresh;
    void (*apply)(DemoState& e);
};

// The rows run in this order on one record that is not reset in between, so each apply has to work
// from the values it finds, not from the defaults.
const KeyRow kKeyTable[] = {
    {" ", false, [](DemoState& e) { e.overlayMode = e.overlayMode + 1 > 2 ? 0 : e.overlayMode + 1; }},
    {"!", false, [](DemoState& e) { e.fpsInterval = e.fpsInterval == 1 ? 25 : 1; }},
    {"*", false, [](DemoState& e) { Toggle(e.arrayStrips); }},
    {"+", false, [](DemoState& e) {
         if (e.sphereCount < 32)
             e.sphereCount += 1;
         // The slot count equals the sphere count at the limits too. The array addresses cannot be
         // foretold, so they are read from demo after the press.
         e.ringSlots = e.sphereCount;
         e.ringPositions = demo.ringPositions;
         e.ringColors = demo.ringColors;
     }},
    {"-", false, [](DemoState& e) {
         if (e.sphereCount > 12)
             e.sphereCount -= 1;
         e.ringSlots = e.sphereCount;
         e.ringPositions = demo.ringPositions;
         e.ringColors = demo.ringColors;
     }},
    {"1", false, [](DemoState& e) { Toggle(e.oneSphere); }},
    {"9", true, [](DemoState& e) { Toggle(e.alphaTestNever); }},
    {"?", true, [](DemoState&) {}},
    {"A", true, [](DemoState& e) { Toggle(e.antialiasLines); }},
    {"a", false, [](DemoState& e) { Toggle(e.animate); }},
    {"B", false, [](DemoState& e) { e.benchState = 1; e.benchKind = 3; }},
    {"b", false, [](DemoState& e) { e.benchState = 1; e.benchKind = 1; }},
    {"Cc", true, [](DemoState& e) { e.cullMode = (e.cullMode + 1) & 3; }},
    {"Dd", false, [](DemoState& e) { Toggle(e.doubleBuffer); }},
    {"Ff", true, [](DemoState& e) { e.fogMode = e.fogMode + 1 > 1 ? 0 : e.fogMode + 1; }},
    {"G", false, [](DemoState& e) { e.sceneMode = e.sceneMode + 1 > 2 ? 0 : e.sceneMode + 1; }},
    {"Ii", true, [](DemoState& e) { Toggle(e.immediateMode); }},
    {"Kk", true, [](DemoState& e) { e.lightKind = e.lightKind == 0 ? 2 : 0; }},
    {"L", true, [](DemoState& e) { if (e.lightCount < 4) e.lightCount += 1; }},
    {"l", true, [](DemoState& e) { if (e.lightCount > 0) e.lightCount -= 1; }},
    {"Mm", true, [](DemoState& e) { Toggle(e.smoothShading); }},
    {"Nn", true, [](DemoState& e) { Toggle(e.arrayNormals); }},
    {"Qq", false, [](DemoState& e) {
         Toggle(e.smallWindow);
         CopySavedRectangle(e.shell, demo.shell);
         e.clientWidth = demo.clientWidth;
         e.clientHeight = demo.clientHeight;
     }},
    {"Rr", true, [](DemoState& e) {
         // Without the extension the key leaves these fields alone, though the row still expects a
         // status refresh.
         if (e.varSupported) {
             Toggle(e.varEnabled);
             e.arrayBase = demo.arrayBase;
         }
     }},
    {"S", false, [](DemoState& e) { if (e.speed < 10.0f) e.speed *= 1.2f; }},
    {"s", false, [](DemoState& e) { if (e.speed > 1.0f) e.speed *= 0.8333333f; }},
    {"Tt", true, [](DemoState& e) {
         e.textureMode = e.textureMode + 1 > 2 ? 0 : e.textureMode + 1;
         // Has to follow the mode change, since ExpectedList reads the new mode.
         e.currentList = ExpectedList(e);
     }},
    {"Uu", true, [](DemoState& e) { e.clipMode = e.clipMode + 1 > 1 ? 0 : e.clipMode + 1; }},
    {"Vv", true, [](DemoState& e) {
         Toggle(e.useVertexArrays);
         // The arrays go back to the system block whichever way the switch was turned.
         e.arrayBase = e.systemBlock;
     }},
    {"Ww", true, [](DemoState& e) {
         Toggle(e.wireframe);
         e.currentList = ExpectedList(e);
     }},
    {"X", false, [](DemoState& e) { e.offsetX += 0.1f; }},
    {"x", false, [](DemoState& e) { e.offsetX -= 0.1f; }},
    {"Y", false, [](DemoState& e) { e.offsetY += 0.1f; }},
    {"y", false, [](DemoState& e) { e.offsetY -= 0.1f; }},
};

bool InKeyTable(int code)
{
    for (const KeyRow& row : kKeyTable)
        for (const char* k = row.keys; *k; ++k)
            if ((unsigned char)*k == code)
                return true;
    return false;
}

// The fake clock's reading at each press. A status refresh then gives 5000 + 2000 = 7000, which
// cannot be mistaken for the 0 that the tests store beforehand.
const Tick kPressTick = 5000;

using KeyTest = MainWindowTest;

TEST_F(KeyTest, EveryKeyOfTheTableChangesItsFieldsAndNothingElse)
{
    UseFakeClock(kPressTick);
    CreateWindowOfClientSize(240, 160);
    // The 64 bytes make room for padding, which the sum of the field sizes leaves out.
    EXPECT_GE(ListedFieldBytes() + 64, sizeof(DemoState)) << "a field is missing from the list";
    for (const KeyRow& row : kKeyTable) {
        for (const char* k = row.keys; *k; ++k) {
            // Twice, so that toggles come back and cycles move on.
            for (int press = 0; press < 2; ++press) {
                SCOPED_TRACE(std::string("key '") + *k + "' press " + std::to_string(press + 1));
                // Cleared before the snapshot, so that the copy holds 0 as well and a key without
                // a refresh compares equal.
                demo.statusUntil = 0;
                std::unique_ptr<DemoState> expected = Snapshot();
                Press((unsigned char)*k);
                // Comes after the press because some rows read demo for values that exist only
                // once the key has acted.
                row.apply(*expected);
                if (row.refresh) {
                    EXPECT_EQ(kPressTick + 2000, demo.statusUntil) << "status refreshed";
                    // The start of the first line is the one part of the text checked here. The
                    // lines and the time are then copied into the expected record so that the
                    // comparison below does not report them.
                    EXPECT_EQ(0, strncmp("Cull ", demo.statusLines[0], 5));
                    expected->statusUntil = demo.statusUntil;
                    memcpy(expected->statusLines, demo.statusLines, sizeof demo.statusLines);
                } else {
                    EXPECT_EQ(0u, demo.statusUntil) << "no status refresh";
                }
                EXPECT_EQ("", ChangedFields(*expected, demo));
                // A started benchmark would silence the status of later keys.
                demo.benchState = 0;
            }
        }
    }
}

TEST_F(KeyTest, CodesOutsideTheTableDoNothing)
{
    UseFakeClock(kPressTick);
    CreateWindowOfClientSize(240, 160);
    int tried = 0;
    for (int code = 0; code < 256; ++code) {
        // Esc would destroy the window in the middle of the loop; a test of its own covers it.
        if (code == 0x1B || InKeyTable(code))
            continue;
        std::unique_ptr<DemoState> before = Snapshot();
        Press(code);
        EXPECT_EQ("", ChangedFields(*before, demo)) << "code 0x" << std::hex << code;
        ++tried;
    }
    // 256 codes less Esc and the 47 of the table leave 208. A key added to or dropped from
    // kKeyTable changes this count.
    EXPECT_EQ(256 - 1 - 47, tried) << "the table names 47 codes besides Esc";
    EXPECT_TRUE(MainWindowIsOpen());

    // Only the low byte counts, taken as a signed character: 'C' with bit 7
    // set is no 'C', but with higher bits of wParam set it is.
    Press(0x80 | 'C');
    // 'C' is 0x43, so the code was 0xC3, which is -61 as a signed character and matches no key;
    // the mode stays at its default 1.
    EXPECT_EQ(1, demo.cullMode);
    Press(0x100 | 'C');
    // 0x143 has the low byte 0x43, which is 'C' again, so the mode moves from 1 to 2.
    EXPECT_EQ(2, demo.cullMode);
}

TEST_F(KeyTest, EscapeDestroysTheWindowAndQuitsWithZero)
{
    CreateWindowOfClientSize(200, 120);
    Press(0x1B);
    EXPECT_FALSE(MainWindowIsOpen());
    // The pump's result is the exit code: 0 means that the shell has been told to quit, where -1
    // would mean that it has not.
    EXPECT_EQ(0, PumpMessages());
}

TEST_F(KeyTest, SpeedClimbsThirteenRungsAndComesBackToExactlyOne)
{
    CreateWindowOfClientSize(200, 120);
    float rungs[14];
    rungs[0] = 1.0f;
    // Built by the same repeated float multiplication as the key's, so the rungs can be compared
    // exactly; powers worked out another way might differ in the last bit.
    for (int k = 1; k < 14; ++k)
        rungs[k] = rungs[k - 1] * 1.2f;
    for (int k = 1; k <= 13; ++k) {
        Press('S');
        EXPECT_EQ(rungs[k], demo.speed) << k;
    }
    // The twelfth rung is about 8.92, still below 10, so one more step is allowed and ends above
    // 10. From there the key no longer multiplies.
    EXPECT_NEAR(10.699326f, demo.speed, 1e-5f);
    Press('S');
    EXPECT_EQ(rungs[13], demo.speed) << "the top rung holds";
    // Going down multiplies by 0.8333333f instead of dividing by 1.2f. This pins that the rounding
    // still lands on the same floats; with other factors the speed could drift away from 1.
    for (int k = 12; k >= 0; --k) {
        Press('s');
        EXPECT_EQ(rungs[k], demo.speed) << "each step down lands on the rung below";
    }
    EXPECT_EQ(1.0f, demo.speed);
    Press('s');
    EXPECT_EQ(1.0f, demo.speed);
}

TEST_F(KeyTest, HoldingPlusOrMinusStopsAtTheSphereLimits)
{
    CreateWindowOfClientSize(200, 120);
    // From 20 spheres, twelve presses reach 32 and eight more change nothing. Of the thirty
    // presses down, twenty reach 12 and ten change nothing.
    for (int i = 0; i < 20; ++i)
        Press('+');
    EXPECT_EQ(32, demo.sphereCount);
    EXPECT_EQ(32, demo.ringSlots);
    EXPECT_EQ(0, demo.fontListsPending);
    for (int i = 0; i < 30; ++i)
        Press('-');
    EXPECT_EQ(12, demo.sphereCount);
    EXPECT_EQ(12, demo.ringSlots);
    // The names must still belong to existing display lists after the count has gone up and down.
    EXPECT_TRUE(glIsList(demo.listTextured));
    EXPECT_TRUE(glIsList(demo.listWire));
}

TEST_F(KeyTest, LightCountStopsAtZeroAndFourYetRefreshesTheStatusThere)
{
    UseFakeClock(kPressTick);
    CreateWindowOfClientSize(200, 120);
    // Starts from the default of one light. The repeated 4 and 0 are the presses at the limits,
    // where the count holds but the status must still be refreshed.
    struct { char key; int count; } presses[] = {
        {'L', 2}, {'L', 3}, {'L', 4}, {'L', 4}, {'l', 3}, {'l', 2}, {'l', 1}, {'l', 0}, {'l', 0},
    };
    for (const auto& p : presses) {
        // Cleared for each press; otherwise the time left by the press before would pass for a
        // refresh.
        demo.statusUntil = 0;
        Press(p.key);
        EXPECT_EQ(p.count, demo.lightCount) << p.key;
        EXPECT_EQ(kPressTick + 2000, demo.statusUntil) << p.key << " to " << p.count;
    }
    EXPECT_STREQ("0 Infinite Lights", demo.statusLines[1]);
}

TEST_F(KeyTest, CullCyclesBackFrontBothNoneBack)
{
    CreateWindowOfClientSize(200, 120);
    // The key computes (mode + 1) & 3, so from 1 the modes run 2, 3, 0 and back to 1.
    const int expected[] = {2, 3, 0, 1, 2};
    EXPECT_EQ(1, demo.cullMode);
    for (int i = 0; i < 5; ++i) {
        Press(i % 2 ? 'c' : 'C');
        EXPECT_EQ(expected[i], demo.cullMode) << i;
    }
}

TEST_F(KeyTest, LightKindAlternatesAndIsAppliedToTheLights)
{
    CreateWindowOfClientSize(200, 120);
    // In GL a cutoff of 180 degrees means no cone at all, and 60 makes a spotlight.
    struct { char key; int kind; GLfloat cutoff; const char* line; } steps[] = {
        {'K', 2, 60.0f, "1 Spotlights"},
        {'k', 0, 180.0f, "1 Infinite Lights"},
        {'k', 2, 60.0f, "1 Spotlights"},
        {'K', 0, 180.0f, "1 Infinite Lights"},
    };
    for (const auto& s : steps) {
        Press(s.key);
        EXPECT_EQ(s.kind, demo.lightKind);
        EXPECT_STREQ(s.line, demo.statusLines[1]);
        // Four lights are asked although the light count is still 1, so the key has to set up the
        // ones that are off as well.
        for (int n = 0; n < 4; ++n) {
            GLfloat cutoff = 0, position[4] = {};
            glGetLightfv(GL_LIGHT0 + n, GL_SPOT_CUTOFF, &cutoff);
            glGetLightfv(GL_LIGHT0 + n, GL_POSITION, position);
            EXPECT_EQ(s.cutoff, cutoff) << "light " << n << " kind " << s.kind;
            // A fourth coordinate of 0 makes a GL light directional, infinitely far away; 1 gives
            // it a place in the scene.
            EXPECT_EQ(s.kind == 2 ? 1.0f : 0.0f, position[3]) << "spotlights are local";
        }
    }
}

TEST_F(KeyTest, TextureAndWireframeKeysPickTheSphereList)
{
    CreateWindowOfClientSize(200, 120);
    // The list is a pointer to a member because its GL name is known only once the window exists;
    // it is looked up in demo at the check. The last three rows show that 't' under wireframe
    // changes the mode but not the list, and that 'w' then picks the list for the mode reached
    // meanwhile, 2.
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
        EXPECT_EQ(s.textureMode, demo.textureMode) << s.key;
        EXPECT_EQ(s.wireframe, demo.wireframe) << s.key;
        EXPECT_EQ(demo.*s.list, demo.currentList) << s.key << " to mode " << s.textureMode;
    }
}

TEST_F(KeyTest, RangeKeyWithoutTheExtensionOnlyRefreshesTheStatus)
{
    UseFakeClock(kPressTick);
    CreateWindowOfClientSize(200, 120);
    // With the extension the key would toggle varEnabled, so the checks below would not hold.
    if (demo.varSupported)
        GTEST_SKIP() << "this GL offers the vertex-array-range extension";
    for (char key : {'R', 'r'}) {
        demo.statusUntil = 0;
        Press(key);
        EXPECT_EQ(0, demo.varEnabled);
        EXPECT_EQ(demo.systemBlock, demo.arrayBase);
        EXPECT_EQ(kPressTick + 2000, demo.statusUntil);
        EXPECT_EQ(ProgramGlContext(), CurrentGlContext()) << "no rebinding without the extension";
    }
}

TEST_F(KeyTest, SpaceCyclesTheOverlayOrStopsABenchmark)
{
    CreateWindowOfClientSize(200, 120);
    for (int expected : {1, 2, 0, 1}) {
        Press(' ');
        EXPECT_EQ(expected, demo.overlayMode);
        EXPECT_EQ(0, demo.benchState);
    }
    // A state other than 0 turns the space key into a stop: the state becomes 99, also when it was
    // 99 before.
    for (int state : {1, 2, 3, 13, 23, 98, 99}) {
        demo.benchState = state;
        // 5 lies outside the cycle 0, 1, 2, so the 0 checked below cannot be left over from
        // earlier presses.
        demo.overlayMode = 5;
        Press(' ');
        EXPECT_EQ(99, demo.benchState) << state;
        EXPECT_EQ(0, demo.overlayMode) << state;
    }
}

TEST_F(KeyTest, KeysActDuringABenchmarkButShowNoStatus)
{
    UseFakeClock(kPressTick);
    CreateWindowOfClientSize(200, 120);
    // Set by hand, with no frame run, so the state stays 13 until a key changes it.
    demo.benchState = 13;
    Press('C');
    Press('L');
    Press('W');
    EXPECT_EQ(2, demo.cullMode);
    EXPECT_EQ(2, demo.lightCount);
    EXPECT_EQ(demo.listWire, demo.currentList);
    // The keys above would refresh the status with benchState at 0; here both the time and the
    // text stay as the reset left them.
    EXPECT_EQ(0u, demo.statusUntil);
    EXPECT_STREQ("", demo.statusLines[0]);

    Press('b');
    EXPECT_EQ(1, demo.benchState) << "b restarts a running benchmark";
    EXPECT_EQ(1, demo.benchKind);
}

}  // namespace
