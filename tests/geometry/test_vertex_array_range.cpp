/*
 * Drives the vertex-array-range path of the demo by planting two fake entry points in the global
 * demo state and then calling the program's own functions, key commands and frame steps. The fakes
 * note their arguments in two global records, which the tests compare with the blocks and flags in
 * the demo state. Order matters: the fake allocator must be planted before the window is created,
 * because start-up does the allocating, and the extension is switched on only afterwards. The
 * tests move from the name search through detection, allocation and the choice of array base to
 * enabling, the status line and the long benchmark.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/keyboard.h"
#include "bench/frame_advance.h"
#include "bench/overlay.h"
#include "geometry/sphere_mesh.h"
#include "geometry/vertex_array_range.h"
#include "render/frame.h"
#include "state/demo_state.h"
#include "state/extension_list.h"
#include "support/gl_fixture.h"

namespace {

const char kVarName[] = "GL_NV_vertex_array_range";

// A stand-in for the driver's allocator and range entry point, so the
// extension's path can run on a GL that does not offer it.
VertexBlock fakeDriverBlock;

// The frequencies and priority start at -1 so that a call that never came cannot pass for one with
// the expected values 0, 0 and 1. returnNull is an input, not a note: it is set before the call
// and makes the fake refuse the request.
struct AllocatorRecord {
    int calls = 0;
    GLsizei size = 0;
    GLfloat readFrequency = -1.0f;
    GLfloat writeFrequency = -1.0f;
    GLfloat priority = -1.0f;
    bool returnNull = false;
};
// Global because the fake is a plain function reached through a pointer and has no object in which
// to leave its notes.
AllocatorRecord allocator;

// calls counts every hand-over, while length and pointer hold only the latest one.
struct RangeRecord {
    int calls = 0;
    GLsizei length = 0;
    const GLvoid* pointer = nullptr;
};
RangeRecord range;

// The address goes into demo.pfnAllocateMemory without a cast, so parameters and calling
// convention must match that pointer's type. A granted request yields the same static block each
// time, which lets tests recognise it by address.
void* QUARBLE_GL_ENTRY FakeAllocateMemory(GLsizei size, GLfloat readFrequency, GLfloat writeFrequency,
                                  GLfloat priority)
{
    allocator.calls += 1;
    allocator.size = size;
    allocator.readFrequency = readFrequency;
    allocator.writeFrequency = writeFrequency;
    allocator.priority = priority;
    return allocator.returnNull ? nullptr : &fakeDriverBlock;
}

// Makes no GL call, so it adds no GL error of its own; the tests that expect exactly one error per
// enable or disable depend on that.
void QUARBLE_GL_ENTRY FakeVertexArrayRange(GLsizei length, const GLvoid* pointer)
{
    range.calls += 1;
    range.length = length;
    range.pointer = pointer;
}

// An extension string without the range extension, so that window creation
// keeps the stand-in allocator rather than asking the window system for one.
const char kOtherExtensions[] = "GL_ARB_multitexture GL_EXT_texture_object";

// The suites below use this fixture through aliases, which gives each its own name in the test
// report with the same set-up.
class VarTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The records outlive a test, and a count left by an earlier one would break the checks
        // for exactly one call.
        allocator = AllocatorRecord();
        range = RangeRecord();
        // Zeroed so that a mesh copied by an earlier test cannot make a later block comparison
        // succeed.
        memset(&fakeDriverBlock, 0, sizeof fakeDriverBlock);
    }

    // A window whose start-up allocates through the stand-in allocator.
    void CreateWindowWithFakeAllocator(bool returnNull = false)
    {
        // These three assignments must come before the window is created, since creation is what
        // asks for the block.
        allocator.returnNull = returnNull;
        demo.extensionsString = kOtherExtensions;
        demo.pfnAllocateMemory = &FakeAllocateMemory;
        CreateWindowOfClientSize(200, 120);
    }

    // After a start-up with the stand-in allocator: the extension as if offered.
    void OfferExtension()
    {
        // varBlock is left alone, so whether a driver block exists still depends on what the fake
        // allocator returned at start-up.
        demo.varSupported = 1;
        demo.pfnVertexArrayRange = &FakeVertexArrayRange;
    }
};

// Every GL error waiting on the current context, oldest first.
std::vector<GLenum> TakeGlErrors()
{
    std::vector<GLenum> errors;
    // The cap ends the loop where glGetError keeps reporting an error, as it can with no context
    // current. An error fetched after the sixteenth is dropped.
    for (GLenum e = glGetError(); e != GL_NO_ERROR && errors.size() < 16; e = glGetError())
        errors.push_back(e);
    return errors;
}

bool HasWord(const char* text, const std::string& word)
{
    // Blanks at both ends let the first and last words match like the ones between, while a longer
    // name such as the one ending in range2 still fails. text must not be null.
    std::string all = std::string(" ") + text + " ";
    return all.find(" " + word + " ") != std::string::npos;
}

// ---------------------------------------------------------------- Extension search

TEST(HasGlExtension, FindsTheNameOnlyAsAWholeBlankSeparatedWord)
{
    struct Case {
        const char* extensions;
        const char* name;
        int expected;
    };
    // Several rows place a false match before the true one, so the search has to go on after a
    // rejected hit. In "GL_NV_vertex_array_range2 GL_NV_vertex_array_range" the hit at offset 0 is
    // followed by a 2 and must be passed over; the one at offset 26 lies between a blank and the
    // end and counts.
    const Case cases[] = {
        {"GL_NV_vertex_array_range2 GL_EXT_fog_coord", kVarName, 0},
        {"GL_NV_vertex_array_range GL_EXT_fog_coord", kVarName, 1},
        {"GL_EXT_fog_coord GL_NV_vertex_array_range", kVarName, 1},
        {"GL_EXT_fog_coord GL_NV_vertex_array_range GL_ARB_multitexture", kVarName, 1},
        {"GL_NV_vertex_array_range", kVarName, 1},
        {"GL_EXT_fog_coord  GL_NV_vertex_array_range ", kVarName, 1},
        {"GL_NV_vertex_array_range2 GL_NV_vertex_array_range", kVarName, 1},
        {"GL_NV_vertex_array_range_x GL_EXT_fog_coord GL_NV_vertex_array_range GL_EXT_bgra",
         kVarName, 1},
        {"XGL_NV_vertex_array_range GL_EXT_fog_coord", kVarName, 0},
        {"GL_EXT_fog_coord XGL_NV_vertex_array_range", kVarName, 0},
        {"GL_NV_vertex_array_rangeGL_NV_vertex_array_range", kVarName, 0},
        {"GL_NV_vertex_array_range_x XGL_NV_vertex_array_range", kVarName, 0},
        {"", kVarName, 0},
        {"GL_EXT_fog_coord", "GL_EXT", 0},
        {"GL_EXT_fog_coord GL_EXT", "GL_EXT", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("extensions \"") + c.extensions + "\", name " + c.name);
        ResetDemoState();
        demo.extensionsString = c.extensions;
        EXPECT_EQ(c.expected, HasGlExtension(c.name));
        // Compares addresses, not text, so even an equal copy would fail.
        EXPECT_EQ(c.extensions, demo.extensionsString) << "the given string is kept";
    }
}

TEST(HasGlExtension, WithoutContextOrStringFindsNothingAndKeepsNoString)
{
    // No fixture runs here, so the global state has to be reset by hand.
    ResetDemoState();
    // A context left current would let the search fetch a real string, and the rest of the test
    // would then prove nothing.
    ASSERT_EQ(nullptr, CurrentGlContext());
    ASSERT_EQ(nullptr, glGetString(GL_EXTENSIONS)) << "no context, no string";
    EXPECT_EQ(0, HasGlExtension("GL_ARB_multitexture"));
    EXPECT_EQ(nullptr, demo.extensionsString);
    EXPECT_EQ(0, HasGlExtension(kVarName)) << "a second search asks again, harmlessly";
}

using HasGlExtensionGl = VarTest;

TEST_F(HasGlExtensionGl, EmptyNameOrNameWithBlankIsRejectedBeforeAnyGlCall)
{
    CreateWindowOfClientSize(200, 120);
    ASSERT_EQ(ProgramGlContext(), CurrentGlContext());
    const char* realString = (const char*)glGetString(GL_EXTENSIONS);
    ASSERT_NE(nullptr, realString);
    // The name used below must really be offered, otherwise a 0 could mean "not found" instead of
    // "rejected".
    ASSERT_TRUE(HasWord(realString, "GL_ARB_multitexture"));

    const char* const rejected[] = {"", "GL_ARB_multitexture GL_EXT_bgra", " GL_ARB_multitexture",
                                    "GL_ARB_multitexture "};
    for (const char* name : rejected) {
        SCOPED_TRACE(std::string("name \"") + name + "\"");
        // With the stored string cleared, a search that reached the GL would leave a pointer
        // behind; null afterwards shows that the name was turned down first.
        demo.extensionsString = nullptr;
        EXPECT_EQ(0, HasGlExtension(name));
        EXPECT_EQ(nullptr, demo.extensionsString) << "the string was not fetched";
    }

    // The same context does give the string to a proper name, once.
    EXPECT_EQ(1, HasGlExtension("GL_ARB_multitexture"));
    // The kept pointer is the very one the GL returned, not a copy.
    EXPECT_EQ(realString, demo.extensionsString);
}

TEST_F(HasGlExtensionGl, ThisGlDoesNotOfferTheRangeSoStartUpLeavesItOff)
{
    CreateWindowOfClientSize(200, 120);
    ASSERT_NE(nullptr, demo.extensionsString) << "start-up fetched the string";
    EXPECT_EQ((const char*)glGetString(GL_EXTENSIONS), demo.extensionsString);
    EXPECT_FALSE(HasWord(demo.extensionsString, kVarName));
    EXPECT_EQ(0, demo.varSupported);
    EXPECT_EQ(nullptr, demo.pfnVertexArrayRange);
    EXPECT_EQ(nullptr, demo.pfnAllocateMemory);
    EXPECT_EQ(0, demo.varAllocated);
    EXPECT_EQ(nullptr, demo.varBlock);
    EXPECT_EQ(demo.systemBlock, demo.arrayBase);
}

// ---------------------------------------------------------------- Detection

using InitVarExtensionTest = VarTest;

TEST_F(InitVarExtensionTest, ListedExtensionIsSupportedEvenWhenItsEntryPointsAreMissing)
{
    CreateWindowOfClientSize(200, 120);
    struct Case {
        const char* extensions;
        int supported;
    };
    const Case cases[] = {
        {"GL_EXT_bgra GL_NV_vertex_array_range2", 0},
        {"GL_EXT_bgra GL_NV_vertex_array_range GL_EXT_fog_coord", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions);
        // Start-up has already run the detection once, so each row clears its results to keep old
        // values from passing as new ones.
        demo.varSupported = 0;
        demo.pfnVertexArrayRange = nullptr;
        demo.pfnAllocateMemory = nullptr;
        demo.extensionsString = c.extensions;
        InitVarExtension();
        EXPECT_EQ(c.supported, demo.varSupported);
        // The entry points are whatever the window system hands out for
        // the names: Wine hands out none of an extension its GL lacks.
        ShellProc range = c.supported ? ShellGetProcAddress("glVertexArrayRangeNV") : nullptr;
        // The expected pointers come from the same lookup the program is compared against, so the
        // check also holds on a system that hands out real addresses. An unlisted extension must
        // leave both null.
        ShellProc allocate = c.supported ? ShellGetProcAddress(kShellVarAllocatorName) : nullptr;
#ifdef _WIN32
        EXPECT_EQ(nullptr, range);
        EXPECT_EQ(nullptr, allocate);
#endif
        EXPECT_EQ(range, (ShellProc)demo.pfnVertexArrayRange);
        EXPECT_EQ(allocate, (ShellProc)demo.pfnAllocateMemory);
    }

    // Listed but without entry points: R still toggles, and nothing reads a
    // block that does not exist.
    RunKeyCommand('V');
    // The loop ended on the supported row, so R is allowed to toggle. V has already turned arrays
    // on, which leaves the absent driver block to keep arrayBase on the heap block.
    RunKeyCommand('R');
    EXPECT_EQ(1, demo.varEnabled);
    EXPECT_EQ(0, demo.varAllocated);
    EXPECT_EQ(demo.systemBlock, demo.arrayBase);
    EXPECT_STREQ("Vertex Array", demo.statusLines[2]);
}

// ---------------------------------------------------------------- Allocation

using VarAllocationTest = VarTest;

TEST_F(VarAllocationTest, StartUpAsksOnceAndCopiesTheWholeBuiltBlock)
{
    CreateWindowWithFakeAllocator();
    EXPECT_EQ(1, allocator.calls) << "three lists compiled, one allocation";
    EXPECT_EQ(kVertexBlockSize, allocator.size);
    EXPECT_EQ(0.0f, allocator.readFrequency);
    EXPECT_EQ(0.0f, allocator.writeFrequency);
    EXPECT_EQ(1.0f, allocator.priority);
    EXPECT_EQ(1, demo.varAllocated);
    ASSERT_EQ(&fakeDriverBlock, demo.varBlock);
    ASSERT_NE(nullptr, demo.systemBlock);
    // Two distinct blocks are needed for the comparison below to mean something.
    EXPECT_NE((void*)demo.systemBlock, (void*)demo.varBlock);
    EXPECT_EQ(demo.systemBlock, demo.arrayBase) << "the range is off at start";

    ASSERT_EQ(1, demo.meshBuilt);
    // The fake block starts out zeroed, so without this check two empty blocks would compare equal
    // and hide a missing copy.
    EXPECT_NE(0.0f, demo.systemBlock->positions[kVertexCount / 2][0]) << "a real mesh";
    EXPECT_EQ(0, memcmp(demo.systemBlock, demo.varBlock, kVertexBlockSize));

    // varAllocated is already 1, and neither call may reach the fake again.
    AllocVertexBlocks();
    AllocVarBlock();
    EXPECT_EQ(1, allocator.calls) << "never asked again";
}

TEST_F(VarAllocationTest, NullFromTheDriverCountsAsAllocatedAndLeavesTheHeapBlock)
{
    CreateWindowWithFakeAllocator(true);
    EXPECT_EQ(1, allocator.calls);
    // varAllocated says that the request was made, not that it succeeded; whether there is a block
    // to use shows only in varBlock.
    EXPECT_EQ(1, demo.varAllocated);
    EXPECT_EQ(nullptr, demo.varBlock);
    EXPECT_EQ(1, demo.meshBuilt);
    EXPECT_EQ(demo.systemBlock, demo.arrayBase);

    AllocVarBlock();
    EXPECT_EQ(1, allocator.calls) << "a failed request is not repeated";
}

TEST_F(VarAllocationTest, BuildAfterAllocationCopiesIntoTheDriverBlock)
{
    // The build on its own, on a fresh mesh, without window creation around it.
    demo.pfnAllocateMemory = &FakeAllocateMemory;
    // Here the allocation comes before any mesh exists, so the copy into the driver block has to
    // be made by the build itself.
    AllocVertexBlocks();
    EXPECT_EQ(1, allocator.calls);
    ASSERT_EQ(&fakeDriverBlock, demo.varBlock);
    EXPECT_EQ(demo.systemBlock, demo.arrayBase);
    BuildSphereMesh();
    ASSERT_EQ(1, demo.meshBuilt);
    EXPECT_EQ(0, memcmp(demo.systemBlock, &fakeDriverBlock, kVertexBlockSize));
    AllocVertexBlocks();
    EXPECT_EQ(1, allocator.calls);
}

TEST(VarAllocation, NoAllocatorMeansNoRequestAndNoDriverBlock)
{
    ResetDemoState();
    AllocVertexBlocks();
    EXPECT_EQ(0, demo.varAllocated);
    EXPECT_EQ(nullptr, demo.varBlock);
    EXPECT_NE(nullptr, demo.systemBlock);
    EXPECT_EQ(demo.systemBlock, demo.arrayBase);
}

// ---------------------------------------------------------------- Array base

TEST(SelectArrayBase, DriverBlockOnlyWhenArraysRangeEntryPointAndBlockAllAgree)
{
    // The contents are never filled in, because the test compares only the address.
    VertexBlock* heapBlock = (VertexBlock*)malloc(kVertexBlockSize);
    // The four low bits of row switch the four conditions, so 16 rows cover each combination. Row
    // 13, binary 1101, gives arrays 1, enabled 0, entry point 1 and block 1, and expects the heap
    // block.
    for (int row = 0; row < 16; ++row) {
        int arrays = row & 1;
        int enabled = (row >> 1) & 1;
        int entryPoint = (row >> 2) & 1;
        int block = (row >> 3) & 1;
        SCOPED_TRACE("arrays " + std::to_string(arrays) + ", enabled " + std::to_string(enabled) +
                     ", entry point " + std::to_string(entryPoint) + ", block " +
                     std::to_string(block));
        ResetDemoState();
        demo.systemBlock = heapBlock;
        demo.settings.useVertexArrays = arrays;
        demo.varEnabled = enabled;
        demo.pfnVertexArrayRange = entryPoint ? &FakeVertexArrayRange : nullptr;
        demo.varBlock = block ? &fakeDriverBlock : nullptr;
        SelectArrayBase();
        // Row 15 is the only one with all four bits set.
        VertexBlock* expected = row == 15 ? &fakeDriverBlock : heapBlock;
        EXPECT_EQ(expected, demo.arrayBase);
    }
    free(heapBlock);
}

// ---------------------------------------------------------------- Enabling the range

using SetVarEnabledTest = VarTest;

TEST_F(SetVarEnabledTest, HandsOverTheRangeOnlyWhenEnablingWithEntryPointAndBlock)
{
    CreateWindowWithFakeAllocator();
    OfferExtension();
    ASSERT_EQ(&fakeDriverBlock, demo.varBlock);

    struct Case {
        const char* what;
        int enable;
        int entryPoint;
        int block;
        int arrays;
        int contextCurrentBefore;
        int rangeCalls;
        bool driverBase;
    };
    // The hand-over needs enabling, an entry point and a driver block, but not arrays; the driver
    // base needs arrays too. The row "enable without arrays" is where the two part: one range
    // call, yet the heap block stays the base.
    const Case cases[] = {
        {"enable, all there", 1, 1, 1, 1, 1, 1, true},
        {"disable", 0, 1, 1, 1, 1, 0, false},
        {"enable with no context current", 1, 1, 1, 1, 0, 1, true},
        {"disable with no context current", 0, 1, 1, 1, 0, 0, false},
        {"enable without entry point", 1, 0, 1, 1, 1, 0, false},
        {"enable without driver block", 1, 1, 0, 1, 1, 0, false},
        {"enable without arrays", 1, 1, 1, 0, 1, 1, false},
        {"disable without arrays", 0, 1, 1, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeProgramContextCurrent();
        // Drained while the context is current, so that the single error counted after the call
        // can only come from it.
        TakeGlErrors();
        if (!c.contextCurrentBefore)
            MakeNoContextCurrent();
        // Starts from the opposite value, so the check on varEnabled sees a real change and not a
        // leftover.
        demo.varEnabled = 1 - c.enable;
        demo.pfnVertexArrayRange = c.entryPoint ? &FakeVertexArrayRange : nullptr;
        demo.varBlock = c.block ? &fakeDriverBlock : nullptr;
        demo.settings.useVertexArrays = c.arrays;
        range = RangeRecord();

        SetVarEnabled(c.enable);

        // The call leaves no context current, whether or not one was current before, so a caller
        // that wants to use GL next has to bind it again.
        EXPECT_EQ(nullptr, CurrentGlContext());
        EXPECT_EQ(c.enable, demo.varEnabled);
        EXPECT_EQ(c.rangeCalls, range.calls);
        if (c.rangeCalls) {
            EXPECT_EQ(kVertexBlockSize, range.length);
            EXPECT_EQ((const GLvoid*)&fakeDriverBlock, range.pointer);
        }
        EXPECT_EQ(c.driverBase ? &fakeDriverBlock : demo.systemBlock, demo.arrayBase);

        // The client-state call reached our context: this GL does not know
        // the state and records exactly one complaint for it.
        MakeProgramContextCurrent();
        // Errors are kept by the context, hence the rebinding first. In the rows that began with
        // none current, the error also shows that the call bound the context itself.
        std::vector<GLenum> errors = TakeGlErrors();
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ((GLenum)GL_INVALID_ENUM, errors[0]);
    }
}

TEST_F(SetVarEnabledTest, EnablingWithoutArraysWaitsForTheVKey)
{
    CreateWindowWithFakeAllocator();
    OfferExtension();
    // V toggles, so the expectations below hold only from a start with arrays off.
    ASSERT_EQ(0, demo.settings.useVertexArrays);

    // The range is handed over now although arrays are off, and the later V press has only to
    // change the base.
    RunKeyCommand('R');
    EXPECT_EQ(1, demo.varEnabled);
    EXPECT_EQ(1, range.calls);
    EXPECT_EQ(demo.systemBlock, demo.arrayBase);

    RunKeyCommand('V');
    EXPECT_EQ(1, demo.settings.useVertexArrays);
    EXPECT_EQ(&fakeDriverBlock, demo.arrayBase);
    EXPECT_EQ(1, range.calls) << "V only chooses the block";

    RunKeyCommand('V');
    EXPECT_EQ(demo.systemBlock, demo.arrayBase);
}

TEST_F(SetVarEnabledTest, RKeyWithoutDriverBlockEnablesButReadsTheHeapBlock)
{
    // The extension counts as offered but the driver gave no block, so R may set the flag while
    // the missing block stops the hand-over.
    CreateWindowWithFakeAllocator(true);
    OfferExtension();
    RunKeyCommand('V');
    RunKeyCommand('R');
    EXPECT_EQ(1, demo.varEnabled);
    EXPECT_EQ(0, range.calls);
    EXPECT_EQ(demo.systemBlock, demo.arrayBase);
    EXPECT_EQ(nullptr, CurrentGlContext());
}

// ---------------------------------------------------------------- R key and status line

using RangeKeyTest = VarTest;

TEST_F(RangeKeyTest, RTogglesOnlyWithTheExtensionAndRefreshesTheStatusEitherWay)
{
    UseFakeClock(50000);
    CreateWindowWithFakeAllocator();

    // Without the extension.
    RunKeyCommand('R');
    EXPECT_EQ(0, demo.varEnabled);
    EXPECT_EQ(0, range.calls);
    // The status stays up for 2000 ms from the key press: 50000 + 2000 = 52000. The deadline moves
    // even though R changed nothing.
    EXPECT_EQ(52000u, demo.statusUntil);
    EXPECT_STREQ("Display List", demo.statusLines[2]);
    // SetVarEnabled would have left no context current, so a context that is still bound shows
    // that R did not go through it.
    EXPECT_EQ(ProgramGlContext(), CurrentGlContext()) << "no binding was touched";

    // With it.
    OfferExtension();
    // Cleared so that the deadline of 62000 must come from the next key press.
    demo.statusUntil = 0;
    FakeClock::now = 60000;
    RunKeyCommand('R');
    EXPECT_EQ(1, demo.varEnabled);
    EXPECT_EQ(1, range.calls);
    EXPECT_EQ(62000u, demo.statusUntil);
    EXPECT_EQ(nullptr, CurrentGlContext());

    // The clock still stands at 60000, so the expected deadline is 62000 again; clearing it first
    // is what shows the lower-case key renewed it.
    demo.statusUntil = 0;
    RunKeyCommand('r');
    EXPECT_EQ(0, demo.varEnabled);
    EXPECT_EQ(1, range.calls) << "disabling leaves the range as it was";
    EXPECT_EQ(62000u, demo.statusUntil);
}

TEST_F(RangeKeyTest, StatusLineAsksTheGlOnlyWhenTheRangeIsInUse)
{
    CreateWindowWithFakeAllocator();
    OfferExtension();
    // Arrays stay on while three bits switch the other conditions. Row 5, binary 101, is enabled
    // and allocated but has no entry point, so it reads plain "Vertex Array" and leaves no GL
    // error.
    for (int row = 0; row < 8; ++row) {
        int enabled = row & 1;
        int entryPoint = (row >> 1) & 1;
        int allocated = (row >> 2) & 1;
        SCOPED_TRACE("enabled " + std::to_string(enabled) + ", entry point " +
                     std::to_string(entryPoint) + ", allocated " + std::to_string(allocated));
        MakeProgramContextCurrent();
        TakeGlErrors();
        demo.settings.useVertexArrays = 1;
        demo.varEnabled = enabled;
        demo.pfnVertexArrayRange = entryPoint ? &FakeVertexArrayRange : nullptr;
        demo.varAllocated = allocated;
        UpdateStatusText();
        std::vector<GLenum> errors = TakeGlErrors();
        // The error this GL records for the unknown query serves as evidence that the query was
        // made; the other rows must leave the error list empty.
        if (row == 7) {
            // This GL cannot answer the question, so the range reads as invalid.
            EXPECT_STREQ("Vertex Array Range (Invalid)", demo.statusLines[2]);
            ASSERT_EQ(1u, errors.size()) << "the validity query was made";
            EXPECT_EQ((GLenum)GL_INVALID_ENUM, errors[0]);
        } else {
            EXPECT_STREQ("Vertex Array", demo.statusLines[2]);
            EXPECT_TRUE(errors.empty());
        }
    }
}

TEST_F(RangeKeyTest, RKeyStatusWithArraysOnNamesTheRangeAndLeavesNoContext)
{
    CreateWindowWithFakeAllocator();
    OfferExtension();
    RunKeyCommand('V');
    EXPECT_STREQ("Vertex Array", demo.statusLines[2]);
    RunKeyCommand('R');
    EXPECT_STREQ("Vertex Array Range (Invalid)", demo.statusLines[2]);
    EXPECT_EQ(nullptr, CurrentGlContext());
    RunKeyCommand('R');
    EXPECT_STREQ("Vertex Array", demo.statusLines[2]);
}

// ---------------------------------------------------------------- Long benchmark

class VarBenchmarkTest : public VarTest {
protected:
    // Frames as the main loop makes them, on a clock 20 ms per frame, until
    // the benchmark reaches state; false if it does not within maxFrames.
    bool RunFramesUntil(int state, int maxFrames = 2000)
    {
        // The state is tested before each frame, so none is run if it is already reached, and once
        // more after the loop for the last frame. On success the step belonging to that state has
        // not yet been taken, which lets callers run it alone with AdvanceFrame. A state entered
        // and left within one AdvanceFrame would be missed. The fake clock must be in use.
        for (int i = 0; i < maxFrames; ++i) {
            if (demo.benchState == state)
                return true;
            FakeClock::now += 20;
            AdvanceFrame();
            PaintFrame();
        }
        return demo.benchState == state;
    }

    void StartLongRun()
    {
        // One small sphere per frame keeps a thousand frames quick.
        demo.settings.oneSphere = 1;
        demo.settings.doubleBuffer = 0;
        // Only the starting state is set here; the benchmark moves on with the following
        // AdvanceFrame calls.
        demo.benchKind = kBenchLong;
        demo.benchState = kBenchStart;
    }
};

// Pixels of the front buffer brighter than the black background.
int LitPixels(int width, int height)
{
    // Four bytes per pixel, so 200 by 120 needs 96000. The cast comes first so that the whole
    // product is computed as size_t.
    std::vector<unsigned char> rgba((size_t)width * height * 4);
    glReadBuffer(GL_FRONT);
    // Rows are packed without padding whatever the program had set, which matches the size of the
    // buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int lit = 0;
    // The limit applies to the sum of red, green and blue, with alpha ignored: (8, 8, 8) gives 24
    // and stays dark, (9, 8, 8) gives 25 and counts.
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 24)
            ++lit;
    return lit;
}

TEST_F(VarBenchmarkTest, VertexArrayPhaseDrawsFromTheDriverBlock)
{
    UseFakeClock(100000);
    CreateWindowWithFakeAllocator();
    OfferExtension();
    StartLongRun();

    ASSERT_TRUE(RunFramesUntil(2));
    EXPECT_EQ(0, demo.varEnabled);
    EXPECT_EQ(0, range.calls) << "the first phase turns the range off";

    // The step that configures the array phase, on its own.
    ASSERT_TRUE(RunFramesUntil(11));
    // AdvanceFrame runs without PaintFrame so that the checks see what the configuring step alone
    // left behind, above all that no context is current; painting would bind it again.
    FakeClock::now += 20;
    AdvanceFrame();
    ASSERT_EQ(kBenchSettleArrays, demo.benchState);
    EXPECT_EQ(1, demo.settings.useVertexArrays);
    EXPECT_EQ(1, demo.varEnabled);
    EXPECT_EQ(&fakeDriverBlock, demo.arrayBase);
    EXPECT_EQ(1, range.calls);
    EXPECT_EQ(kVertexBlockSize, range.length);
    EXPECT_EQ((const GLvoid*)&fakeDriverBlock, range.pointer);
    EXPECT_EQ(nullptr, CurrentGlContext());
    PaintFrame();
    EXPECT_EQ(ProgramGlContext(), CurrentGlContext()) << "the frame binds it again";

    // The frame really reads the driver block: positions shrunk there, and
    // only there, shrink the drawn sphere.
    int fullSize = LitPixels(200, 120);
    // A floor out of 24000 pixels makes sure a sphere was drawn and that the ratios below rest on
    // a usable count.
    ASSERT_GT(fullSize, 2000);
    for (int v = 0; v < kVertexCount; ++v)
        for (int k = 0; k < 3; ++k)
            fakeDriverBlock.positions[v][k] *= 0.5f;
    // Painted without advancing, so the changed positions are what differs between the two counts.
    // Had the frame read the heap block, the sphere would have kept its size.
    PaintFrame();
    int halfSize = LitPixels(200, 120);
    // Half the size covers about a quarter of the area, and the bounds of two fifths and one
    // eighth leave room around that. For 4000 lit pixels about 1000 are expected, and anything
    // from 501 to 1599 passes.
    EXPECT_LT(halfSize, fullSize * 2 / 5);
    EXPECT_GT(halfSize, fullSize / 8);
    // Puts the full-size mesh back from the untouched heap block, so the remaining frames draw
    // from matching data.
    memcpy(&fakeDriverBlock, demo.systemBlock, kVertexBlockSize);

    ASSERT_TRUE(RunFramesUntil(13));
    EXPECT_EQ(&fakeDriverBlock, demo.arrayBase);
    EXPECT_EQ(1, demo.varEnabled);

    ASSERT_TRUE(RunFramesUntil(21));
    // The step out of state 21 ends the use of arrays: it must switch off both flags and return
    // the base to the heap block, again checked before any painting.
    FakeClock::now += 20;
    AdvanceFrame();
    ASSERT_EQ(kBenchSettleSphereMap, demo.benchState);
    EXPECT_EQ(0, demo.settings.useVertexArrays);
    EXPECT_EQ(0, demo.varEnabled);
    EXPECT_EQ(demo.systemBlock, demo.arrayBase);
    EXPECT_EQ(1, range.calls) << "turning off does not hand the range over again";
    EXPECT_NE('\0', demo.resultLines[2][0]);
}

TEST_F(VarBenchmarkTest, WithoutTheExtensionTheArrayPhaseReadsTheHeapBlock)
{
    UseFakeClock(100000);
    CreateWindowWithFakeAllocator();
    // With the entry point and the driver block both in place, varSupported at 0 is the one
    // condition that keeps the range off.
    demo.pfnVertexArrayRange = &FakeVertexArrayRange;  // present, but not offered
    StartLongRun();

    ASSERT_TRUE(RunFramesUntil(11));
    FakeClock::now += 20;
    AdvanceFrame();
    ASSERT_EQ(kBenchSettleArrays, demo.benchState);
    EXPECT_EQ(1, demo.settings.useVertexArrays);
    EXPECT_EQ(0, demo.varEnabled);
    EXPECT_EQ(demo.systemBlock, demo.arrayBase);
    EXPECT_EQ(0, range.calls);
    // The same step leaves no context current when the extension is offered; here the range is
    // never switched, so the binding from the last painted frame remains.
    EXPECT_EQ(ProgramGlContext(), CurrentGlContext()) << "nothing unbound it";
}

}  // namespace
