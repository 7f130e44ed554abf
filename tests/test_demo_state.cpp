/*
 * Pins the values a reset record starts with, along with the two clip planes and the sizes of the
 * text lines. The first test calls ResetDemoState and reads demo without opening a window, so the
 * zero client size and the null pointers are those of a program that has set up nothing yet. The
 * other two tests look at clipPlanes and at array sizes, and call no reset.
 */
#include <gtest/gtest.h>

#include "state/demo_state.h"

namespace {

TEST(DemoStateDefaults, FreshStartMatchesTheDocumentedDefaults)
{
    ResetDemoState();
    const DemoState& d = demo;
    // Settings
    EXPECT_EQ(1, d.animate);
    EXPECT_EQ(20, d.sphereCount);
    // The float defaults in this test, such as 1.0, -3.0 and -0.5, have exact binary forms, so
    // EXPECT_EQ can compare them without a tolerance.
    EXPECT_EQ(1.0f, d.speed);
    EXPECT_EQ(1, d.lightCount);
    EXPECT_EQ(0, d.lightKind);
    EXPECT_EQ(0, d.smallWindow);
    EXPECT_EQ(1, d.cullMode);
    EXPECT_EQ(0, d.fogMode);
    EXPECT_EQ(0.0f, d.offsetX);
    EXPECT_EQ(0.0f, d.offsetY);
    EXPECT_EQ(25, d.fpsInterval);
    EXPECT_EQ(0, d.immediateMode);
    EXPECT_EQ(1, d.smoothShading);
    EXPECT_EQ(0, d.wireframe);
    EXPECT_EQ(0, d.antialiasLines);
    EXPECT_EQ(1, d.doubleBuffer);
    EXPECT_EQ(0u, d.clipMode);
    EXPECT_EQ(0, d.sceneMode);
    EXPECT_EQ(0, d.useVertexArrays);
    EXPECT_EQ(0, d.textureMode);
    EXPECT_EQ(1, d.arrayNormals);
    EXPECT_EQ(0, d.oneSphere);
    EXPECT_EQ(0, d.alphaTestNever);
    EXPECT_EQ(1, d.arrayStrips);
    EXPECT_EQ(0, d.overlayMode);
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
    // A line counts as empty when its first character is the NUL; what follows in the array is not
    // compared.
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
    // The second row is the first one negated, so the two keep opposite sides of x + y - z = 10:
    // the origin gives -10 in the first and 10 in the second.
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
