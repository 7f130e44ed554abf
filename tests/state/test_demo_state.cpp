#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "state/demo_state.h"

namespace {

typedef std::aligned_storage<sizeof(DemoState), alignof(DemoState)>::type DemoStorage;

// Filled through a pointer the compiler cannot see through, so that the fill
// is not dropped as a dead store before the constructor runs.
void* (*volatile fillBytes)(void*, int, size_t) = memset;

// The bytes of DemoState that no member covers. Default-initialization writes
// every member (each has an initializer) and leaves padding as the storage
// held it, so storages filled differently beforehand differ exactly there.
std::vector<bool> PaddingBytes()
{
    std::unique_ptr<DemoStorage> zeros(new DemoStorage), ones(new DemoStorage);
    fillBytes(zeros.get(), 0x00, sizeof(DemoState));
    fillBytes(ones.get(), 0xFF, sizeof(DemoState));
    new (zeros.get()) DemoState;
    new (ones.get()) DemoState;
    const unsigned char* a = (const unsigned char*)zeros.get();
    const unsigned char* b = (const unsigned char*)ones.get();
    std::vector<bool> padding(sizeof(DemoState));
    for (size_t i = 0; i < sizeof(DemoState); ++i)
        padding[i] = a[i] != b[i];
    return padding;
}

// Byte ranges (offsets into DemoState) where two records differ outside the
// padding, or "" when they agree.
std::string DifferingRanges(const DemoState& a, const DemoState& b, const std::vector<bool>& padding)
{
    const unsigned char* x = (const unsigned char*)&a;
    const unsigned char* y = (const unsigned char*)&b;
    std::string ranges;
    size_t i = 0;
    while (i < sizeof(DemoState)) {
        if (padding[i] || x[i] == y[i]) {
            ++i;
            continue;
        }
        size_t first = i;
        while (i < sizeof(DemoState) && !padding[i] && x[i] != y[i])
            ++i;
        char range[48];
        snprintf(range, sizeof range, " [%lu, %lu)", (unsigned long)first, (unsigned long)i);
        ranges += range;
    }
    return ranges;
}

// Every byte of the record, arrays and the shell's part included, is set to a
// value no default has, so that any field the reset leaves out still shows it.
TEST(DemoStateReset, ResetPutsBackEveryFieldOfAChangedRecord)
{
    std::vector<bool> padding = PaddingBytes();
    size_t paddingCount = 0;
    for (bool p : padding)
        paddingCount += p ? 1 : 0;
    EXPECT_LT(paddingCount, 64u) << "more padding than a record of ints, floats and pointers has";

    std::unique_ptr<DemoState> fresh(new DemoState());
    fillBytes(static_cast<void*>(&demo), 0xA5, sizeof demo);
    ASSERT_NE(1, demo.settings.animate) << "the fill reaches the fields";
    ASSERT_NE(nullptr, demo.ringPositions);
    ASSERT_NE(0, demo.stripTable[kStripTableCapacity - 1].count);

    ResetDemoState();
    EXPECT_EQ("", DifferingRanges(*fresh, demo, padding)) << "byte ranges the reset left as they were";
    EXPECT_EQ(20, demo.settings.sphereCount);
    EXPECT_EQ(nullptr, demo.systemBlock);
    EXPECT_EQ(0, demo.phaseRecords[kRecordPhaseCount - 1].frames);
    EXPECT_STREQ("", demo.checkDifferingNames);
}

TEST(DemoStateDefaults, FreshStartMatchesTheDocumentedDefaults)
{
    const DemoState& d = demo;
    // Settings
    EXPECT_EQ(1, d.settings.animate);
    EXPECT_EQ(20, d.settings.sphereCount);
    EXPECT_EQ(1.0f, d.settings.speed);
    EXPECT_EQ(1, d.settings.lightCount);
    EXPECT_EQ(0, d.settings.lightKind);
    EXPECT_EQ(0, d.smallWindow);
    EXPECT_EQ(1, d.settings.cullMode);
    EXPECT_EQ(0, d.settings.fogMode);
    EXPECT_EQ(0.0f, d.settings.offsetX);
    EXPECT_EQ(0.0f, d.settings.offsetY);
    EXPECT_EQ(25, d.settings.fpsInterval);
    EXPECT_EQ(0, d.settings.immediateMode);
    EXPECT_EQ(1, d.settings.smoothShading);
    EXPECT_EQ(0, d.settings.wireframe);
    EXPECT_EQ(0, d.settings.antialiasLines);
    EXPECT_EQ(1, d.settings.doubleBuffer);
    EXPECT_EQ(0u, d.settings.clipMode);
    EXPECT_EQ(0, d.settings.sceneMode);
    EXPECT_EQ(0, d.settings.useVertexArrays);
    EXPECT_EQ(0, d.settings.textureMode);
    EXPECT_EQ(1, d.settings.arrayNormals);
    EXPECT_EQ(0, d.settings.oneSphere);
    EXPECT_EQ(0, d.settings.alphaTestNever);
    EXPECT_EQ(1, d.settings.arrayStrips);
    EXPECT_EQ(0, d.settings.overlayMode);
    // Animation
    EXPECT_EQ(-3.0f, d.centerZ);
    EXPECT_EQ(-0.5f, d.centerVelocityZ);
    EXPECT_EQ(0.0f, d.centerX);
    EXPECT_EQ(0.0f, d.centerY);
    for (float angle : d.ringAngle)
        EXPECT_EQ(0.0f, angle);
    EXPECT_EQ(0.0f, d.huePhase);
    EXPECT_EQ(0u, d.centerColor);
    EXPECT_EQ(nullptr, d.ringPositions);
    EXPECT_EQ(nullptr, d.ringColors);
    // Measurement and benchmark
    EXPECT_EQ(0, d.frameCount);
    EXPECT_EQ(0u, d.fpsStartTick);
    EXPECT_EQ(0.0f, d.rateFrames);
    EXPECT_EQ(0, d.benchState);
    EXPECT_EQ(0, d.benchKind);
    EXPECT_EQ(0u, d.statusUntil);
    for (const auto& line : d.resultLines)
        EXPECT_STREQ("", line);
    for (const auto& line : d.statusLines)
        EXPECT_STREQ("", line);
    // Window, context, lists, extension, geometry
    EXPECT_EQ(0, d.clientWidth);
    EXPECT_EQ(0, d.clientHeight);
    EXPECT_EQ(0u, d.currentList);
    EXPECT_EQ(1, d.fontListsPending);
    EXPECT_EQ(0, d.varSupported);
    EXPECT_EQ(0, d.varEnabled);
    EXPECT_EQ(0, d.varAllocated);
    EXPECT_EQ(nullptr, d.pfnVertexArrayRange);
    EXPECT_EQ(nullptr, d.pfnAllocateMemory);
    EXPECT_EQ(nullptr, d.extensionsString);
    EXPECT_EQ(0, d.textureBuilt);
    EXPECT_EQ(0, d.meshBuilt);
    EXPECT_EQ(nullptr, d.systemBlock);
    EXPECT_EQ(nullptr, d.arrayBase);
    EXPECT_EQ(0, d.triIndexCount);
    EXPECT_EQ(0, d.stripCount);
}

TEST(DemoStateDefaults, ClipPlanesAreOnePlaneSeenFromBothSides)
{
    const GLdouble expected[2][4] = {{1, 1, -1, -10}, {-1, -1, 1, 10}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(expected[i][j], clipPlanes[i][j]);
}

TEST(DemoStateDefaults, TextLinesHoldSixtyThreeCharactersAndTheNul)
{
    EXPECT_EQ(64u, sizeof demo.statusLines[0]);
    EXPECT_EQ(7u, sizeof demo.statusLines / sizeof demo.statusLines[0]);
    EXPECT_EQ(4u, sizeof demo.resultLines / sizeof demo.resultLines[0]);
}

}  // namespace
