/*
 * Draws frames with the demo's renderer in a real GL window and checks the result through GL state
 * queries, pixel reads, feedback records and texture reads. The fixture tests share one global,
 * demo: a test creates a window, writes demo's settings directly, refreshes what depends on them
 * with LayoutRings or SelectSphereList, paints, and only then reads back. The helpers at the top
 * turn eye coordinates into window pixels with the frame's own frustum, so expected colours can be
 * looked up where the scene should have drawn them. Pixel tests mostly run unlit and
 * single-buffered, which keeps sphere colours exact and the finished frame in the front buffer.
 * Further groups count heap use across repeated layouts and frames and look for GL errors after
 * key commands.
 */
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "input/keyboard.h"
#include "bench/overlay.h"
#include "render/frame.h"
#include "render/framebuffer_object.h"
#include "render/overlay_text.h"
#include "render/scene.h"
#include "render/sphere_lists.h"
#include "render/texture.h"
#include "state/demo_state.h"
#include "support/gl_fixture.h"

#ifndef _WIN32
#include "support/allocation_wrappers.h"
#endif

namespace {

// ---------------------------------------------------------------- Helpers

unsigned Rgb(int r, int g, int b)
{
    // Red sits in the low byte and the top byte stays zero, so Rgb(220, 73, 73) is 0x4949DC.
    // Arguments must lie in 0 to 255, as a larger one would spill into the next channel.
    return (unsigned)r | (unsigned)g << 8 | (unsigned)b << 16;
}

struct Pixel {
    int x, y;
};

// Window pixel (origin bottom left) where the eye point (x, y, z) appears
// under the projection a frame sets for the current client size.
Pixel ProjectToPixel(float x, float y, float z)
{
    float halfWidth = 1.0f;
    float halfHeight = 1.0f;
    // The extents come from demo's client size at the time of the call, so a pixel worked out
    // before a resize no longer fits afterwards.
    FrustumHalfExtents(demo.clientWidth, demo.clientHeight, &halfWidth, &halfHeight);
    // 1.5 is the near plane distance of the frame's frustum, and dividing by -z is the perspective
    // divide, so z must be negative. At 640 x 480 the point (0, 5, -10) gives ndcY 0.75 and lands
    // on pixel (320, 420).
    double ndcX = 1.5 * x / -z / halfWidth;
    double ndcY = 1.5 * y / -z / halfHeight;
    Pixel p;
    p.x = (int)std::floor((ndcX + 1.0) * 0.5 * demo.clientWidth);
    p.y = (int)std::floor((ndcY + 1.0) * 0.5 * demo.clientHeight);
    return p;
}

// Centre of ring 0's slot i in eye coordinates, before any ring rotation.
Pixel RingZeroSlotPixel(int slot)
{
    // Each slot takes three floats in ringPositions. The x and y there lie on a unit circle and
    // need the ring radius, while z is a depth that ring 0's own factor scales.
    const float* s = demo.ringPositions + 3 * slot;
    return ProjectToPixel(kRingRadius * s[0], kRingRadius * s[1], kRingDepthScale[0] * s[2]);
}

// Returns the client area row by row from the bottom, so pixel (x, y) is at index y * clientWidth
// + x. The read buffer stays set to the one asked for.
std::vector<unsigned> ReadWholeBuffer(GLenum buffer)
{
    std::vector<unsigned char> rgba(4 * demo.clientWidth * demo.clientHeight);
    glReadBuffer(buffer);
    // Alignment 1 makes the rows lie back to back, which the flat index 4 * i below relies on. An
    // alignment of 8 would pad the rows of an odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, demo.clientWidth, demo.clientHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    std::vector<unsigned> pixels(demo.clientWidth * demo.clientHeight);
    // Alpha is dropped, so the values compare directly with Rgb results, whose top byte is zero.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Rgb(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]);
    return pixels;
}

int CountDifferentFrom(const std::vector<unsigned>& pixels, unsigned colour)
{
    int count = 0;
    // ColorNear's default tolerance applies, so pixels that are off by slight rounding do not
    // count as different.
    for (unsigned p : pixels)
        count += ColorNear(p, colour) ? 0 : 1;
    return count;
}

bool IsIdentity(const GLdouble m[16])
{
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal. The comparison is exact, so a matrix brought
        // back by inverse transforms with a rounding error left over would not pass as identity.
        if (m[i] != (i % 5 == 0 ? 1.0 : 0.0))
            return false;
    }
    return true;
}

std::vector<unsigned char> ReadTextureLevel0()
{
    // Reads whichever texture is bound to GL_TEXTURE_2D. GL writes the whole level, so level 0
    // must be kCheckerSize on each side or the read would not fit this buffer.
    std::vector<unsigned char> texels(kCheckerSize * kCheckerSize * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// (row, column) of texels on both sides of square borders; true for white.
struct CheckerTexel {
    int row, column;
    bool white;
};
// A texel is white when row / 8 + column / 8 is even: (15, 8) gives 1 + 1 and is white, (56, 55)
// gives 7 + 6 and is grey.
const CheckerTexel kCheckerTexels[] = {
    {0, 0, true},   {7, 7, true},   {8, 8, true},   {15, 8, true},  {63, 63, true},
    {0, 8, false},  {8, 0, false},  {7, 8, false},  {15, 0, false}, {56, 55, false},
};

void ExpectCheckerTexels(const unsigned char* image)
{
    for (const CheckerTexel& t : kCheckerTexels) {
        const unsigned char* texel = image + 4 * (t.row * kCheckerSize + t.column);
        // Grey squares are 128 in red, green and blue but keep alpha 255, which is why alpha is
        // compared with a constant below.
        unsigned char level = t.white ? 255 : 128;
        EXPECT_EQ(level, texel[0]) << "row " << t.row << " column " << t.column;
        EXPECT_EQ(level, texel[1]) << "row " << t.row << " column " << t.column;
        EXPECT_EQ(level, texel[2]) << "row " << t.row << " column " << t.column;
        EXPECT_EQ(255, texel[3]) << "row " << t.row << " column " << t.column;
    }
}

// ---------------------------------------------------------------- Colours

struct HueCase {
    // The slot is counted out of 20, so its phase is slot / 20; r, g and b are the bytes expected
    // for it.
    int slot;
    int r, g, b;
};

// Slot 14's float phase lies just under 0.7: a float product would round
// up to step 168 and give another colour.
TEST(HueToRgbTest, SlotColoursAtTwentySpheresPerRing)
{
    const HueCase cases[] = {
        {0, 220, 73, 73},
        {5, 110, 183, 36},
        {10, 0, 146, 146},
        {14, 86, 60, 207},
    };
    for (const HueCase& c : cases) {
        // The division runs in double and is rounded to float once, the same way ExpectLayoutFor
        // works out a slot's phase. Slot 5 gives 0.25, which is step 60 of 240.
        float phase = (float)(c.slot / 20.0);
        EXPECT_EQ(Rgb(c.r, c.g, c.b), HueToRgb(phase)) << "slot " << c.slot;
    }
}

TEST(HueToRgbTest, EachChannelPeaksAtItsThirdAndOnlyTheFractionCounts)
{
    EXPECT_EQ(Rgb(220, 73, 73), HueToRgb(0.0f));
    // The phases in these three checks are exact in binary, so dropping the whole part leaves
    // identical values and the colours must match to the bit.
    EXPECT_EQ(HueToRgb(0.0f), HueToRgb(1.0f));
    EXPECT_EQ(HueToRgb(0.25f), HueToRgb(1.25f));
    EXPECT_EQ(HueToRgb(0.5f), HueToRgb(3.5f));
    // Half a step in, so that rounding the phase to float cannot fall a step short.
    auto atStep = [](int step) { return HueToRgb((step + 0.5f) / 240.0f); };
    EXPECT_EQ(Rgb(220, 73, 73), atStep(0));
    EXPECT_EQ(220u, (atStep(80) >> 8) & 0xFF) << "green peaks at step 80";
    EXPECT_EQ(220u, (atStep(160) >> 16) & 0xFF) << "blue peaks at step 160";
    EXPECT_EQ(0u, atStep(120) & 0xFF) << "red is gone at step 120";
    EXPECT_EQ(0u, (atStep(200) >> 8) & 0xFF) << "green is gone at step 200";
    // Shifting by 16 without a mask keeps the top byte too, so this line wants both blue and the
    // unused byte to be zero.
    EXPECT_EQ(0u, atStep(40) >> 16) << "blue is gone at step 40";
    for (int step = 0; step < 240; ++step)
        EXPECT_EQ(0u, atStep(step) >> 24) << "top byte stays clear";
}

// ---------------------------------------------------------------- Ring layout

using RingLayoutTest = MainWindowTest;

void ExpectLayoutFor(int count)
{
    // These two assertions guard the reads below, since ringSlots must cover the slots visited. A
    // failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_EQ(count, demo.settings.sphereCount);
    ASSERT_EQ(count, demo.ringSlots);
    for (int i = 0; i < count; ++i) {
        // The exact comparisons need the same constant and the same order of operations as the
        // layout, so writing a more precise 2 * pi here could change the last bit. With 12 slots,
        // slot 3 gets a quarter turn and sits at x near 1, y near 0.
        double theta = (double)i / count * 6.2831852;
        const float* slot = demo.ringPositions + 3 * i;
        EXPECT_EQ((float)sin(theta), slot[0]) << count << " spheres, slot " << i;
        EXPECT_EQ((float)cos(theta), slot[1]) << count << " spheres, slot " << i;
        EXPECT_EQ(-10.0f, slot[2]) << count << " spheres, slot " << i;
        EXPECT_EQ(HueToRgb((float)(i / (double)count)), demo.ringColors[i])
            << count << " spheres, slot " << i;
    }
}

TEST_F(RingLayoutTest, SlotsAreEvenlySpacedClockwiseFromTheTop)
{
    CreateWindowOfClientSize(200, 120);
    // All three counts divide by 4, so count / 4 and count / 2 below name slots exactly a quarter
    // and half way round.
    for (int count : {12, 20, 32}) {
        demo.settings.sphereCount = count;
        // LayoutRings takes the count from the settings and records it in ringSlots once the
        // arrays are in place; writing sphereCount alone moves nothing.
        LayoutRings();
        ExpectLayoutFor(count);
        EXPECT_EQ(0.0f, demo.ringPositions[0]) << "slot 0 at the top";
        EXPECT_EQ(1.0f, demo.ringPositions[1]) << "slot 0 at the top";
        EXPECT_GT(demo.ringPositions[3], 0.0f) << "slot 1 to the right: clockwise";
        // For 20 spheres this reads index 15, the x of slot 5, and the next line index 31, the y
        // of slot 10. The small tolerance absorbs the shortened 2 * pi.
        EXPECT_NEAR(1.0f, demo.ringPositions[3 * (count / 4)], 1e-6f) << "a quarter round";
        EXPECT_NEAR(-1.0f, demo.ringPositions[3 * (count / 2) + 1], 1e-6f) << "half round";
    }
}

TEST_F(RingLayoutTest, FirstLayoutAtCreationColoursTheCentreAndMakesTheFont)
{
    CreateWindowOfClientSize(200, 120);
    ExpectLayoutFor(20);
    EXPECT_EQ(HueToRgb(0.0f), demo.centerColor);
    EXPECT_EQ(0, demo.fontListsPending);
    EXPECT_TRUE(glIsList(kFontListBase + 'A'));

    // Zero differs from the first hue, so a later layout that coloured the centre again would show
    // up.
    demo.centerColor = 0;
    LayoutRings();
    EXPECT_EQ(0u, demo.centerColor) << "later layouts leave the centre alone";
}

// Each layout replaces both arrays; the old ones must go back to the heap,
// or every '+' and '-' would keep a little more memory for good.
TEST_F(RingLayoutTest, RepeatedLayoutsKeepTheirContentAndNoMemory)
{
    CreateWindowOfClientSize(200, 120);
    // One sweep before measuring lets the heap settle. It ends at 32 slots, as do the measured
    // rounds, so both readings are taken with arrays of the same size in place.
    for (int count = 12; count <= 32; ++count) {
        demo.settings.sphereCount = count;
        LayoutRings();
    }
    size_t before = HeapBytesInUse();
    // If the walk reported zero both times, the comparison at the end would pass without having
    // measured anything.
    ASSERT_GT(before, 0u) << "the heap walk sees the heaps";
    for (int round = 0; round < 50; ++round) {
        for (int count = 12; count <= 32; ++count) {
            demo.settings.sphereCount = count;
            LayoutRings();
        }
    }
    size_t after = HeapBytesInUse();
    ExpectLayoutFor(32);
    // The slack allows for small heap bookkeeping. Leaking just the positions, at least 12 slots
    // of 12 bytes each time, would add over 150,000 bytes in 1,050 layouts.
    EXPECT_LE(after, before + 1024) << "1,050 layouts of up to 32 slots";
}

TEST_F(RingLayoutTest, SphereCountKeysKeepMemoryFlat)
{
    CreateWindowOfClientSize(200, 120);
    auto press = [](char key, int times) {
        for (int i = 0; i < times; ++i)
            Press((unsigned char)key);
    };
    // From the initial 20 spheres this goes up to 32, down to 12 and back to 20. Running the cycle
    // once before the first reading settles the heap, and ending where it began makes the two
    // readings comparable.
    press('+', 12);
    press('-', 20);
    press('+', 8);
    size_t before = HeapBytesInUse();
    for (int round = 0; round < 10; ++round) {
        press('+', 12);
        press('-', 20);
        press('+', 8);
    }
    size_t after = HeapBytesInUse();
    ExpectLayoutFor(20);
    EXPECT_LE(after, before + 1024) << "400 presses of '+' and '-'";
}

// A count whose arrays no heap can hold: the previous layout, and the count
// that matches it, must survive so that no ring reads past its arrays.
TEST_F(RingLayoutTest, FailedAllocationKeepsThePreviousLayoutAndCount)
{
    CreateWindowOfClientSize(200, 120);
    demo.settings.sphereCount = 16;
    LayoutRings();
    const float* positions = demo.ringPositions;
    const PackedRgb* colors = demo.ringColors;
    // One count is far too large and one is negative, so both ends of the range must be turned
    // away without touching the arrays.
    for (int impossible : {INT_MAX, -1}) {
        demo.settings.sphereCount = impossible;
        LayoutRings();
        EXPECT_EQ(positions, demo.ringPositions);
        EXPECT_EQ(colors, demo.ringColors);
        // The loop has just overwritten sphereCount, so this also shows that the failed layout put
        // 16 back into the settings.
        ExpectLayoutFor(16);
    }
    demo.settings.doubleBuffer = 0;
    // The frame walks the rings with the surviving arrays; a count left at the refused value would
    // make it read beyond their 16 slots.
    PaintFrame();
    // A refused count must not block later ones, so an ordinary layout has to succeed afterwards.
    demo.settings.sphereCount = 24;
    LayoutRings();
    ExpectLayoutFor(24);
}

// ---------------------------------------------------------------- Projection

struct ExtentCase {
    int width, height;
    float halfWidth, halfHeight;
};

// A client area with a zero side counts as square, which avoids dividing by zero: 200 x 0 gives 1
// and 1. Otherwise the longer side is divided by the shorter, so 100 x 300 gives 1 and 3.
const ExtentCase kExtentCases[] = {
    {640, 480, 640.0f / 480.0f, 1.0f},
    {480, 640, 1.0f, 640.0f / 480.0f},
    {300, 300, 1.0f, 1.0f},
    {0, 0, 1.0f, 1.0f},
    {200, 0, 1.0f, 1.0f},
    {0, 200, 1.0f, 1.0f},
    {100, 300, 1.0f, 3.0f},
};

TEST(FrustumTest, ShorterSideGetsOneAndTheLongerTheRatio)
{
    EXPECT_EQ(1.3333334f, 640.0f / 480.0f);
    for (const ExtentCase& c : kExtentCases) {
        // Negative starting values are no valid result, so an output the function failed to write
        // would be noticed.
        float halfWidth = -1.0f;
        float halfHeight = -1.0f;
        FrustumHalfExtents(c.width, c.height, &halfWidth, &halfHeight);
        EXPECT_EQ(c.halfWidth, halfWidth) << c.width << " x " << c.height;
        EXPECT_EQ(c.halfHeight, halfHeight) << c.width << " x " << c.height;
    }
}

using ProjectionTest = MainWindowTest;

// The GL keeps float matrices: each element is the frustum formula in
// double rounded to float.
TEST_F(ProjectionTest, FrameLoadsTheFrustumOfTheClientSize)
{
    CreateWindowOfClientSize(200, 120);
    demo.settings.doubleBuffer = 0;
    for (const ExtentCase& c : kExtentCases) {
        // Only the recorded client size changes here, not the window itself; the frame takes its
        // viewport and projection from these two fields, zero sizes included.
        demo.clientWidth = c.width;
        demo.clientHeight = c.height;
        PaintFrame();
        GLdouble m[16];
        glGetDoublev(GL_PROJECTION_MATRIX, m);
        double l = -c.halfWidth, r = c.halfWidth, b = -c.halfHeight, t = c.halfHeight;
        double n = 1.5, f = 40.0;
        // Column-major, as GL returns it, so each source row is one column of the matrix. At 640 x
        // 480 the first two diagonal elements are 3 / 2.6667 = 1.125 and 3 / 2 = 1.5. The frustum
        // is symmetric, so r + l and t + b are zero.
        const double expected[16] = {
            2 * n / (r - l), 0, 0, 0,
            0, 2 * n / (t - b), 0, 0,
            (r + l) / (r - l), (t + b) / (t - b), -(f + n) / (f - n), -1,
            0, 0, -2 * f * n / (f - n), 0,
        };
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ((double)(float)expected[i], m[i]) << c.width << " x " << c.height << " [" << i << "]";
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(c.width, viewport[2]);
        EXPECT_EQ(c.height, viewport[3]);
    }
}

// ---------------------------------------------------------------- Frame state

using FrameStateTest = MainWindowTest;

struct LeftoverCase {
    const char* name;
    unsigned clipMode;
    int textureMode, alphaTestNever, wireframe, antialiasLines, sceneMode, status;
};

// What runs between frames (list compiles, 'K') relies on an identity
// modelview and on no stray enable left behind by the last frame.
TEST_F(FrameStateTest, FrameLeavesIdentityModelviewDepthWritesAndNoStrayEnables)
{
    CreateWindowOfClientSize(320, 240);
    // Wine's wglUseFontBitmapsA leaves GL_OUT_OF_MEMORY behind at creation.
    glGetError();
    // The rows mix features so that each enable checked below is asked for by at least one of
    // them, and the last row follows frames that had clipping and smooth lines on.
    const LeftoverCase cases[] = {
        {"plain", 0, 0, 0, 0, 0, 0, 0},
        {"clip, checker, alpha never, AA wireframe", 1, 1, 1, 1, 1, 1, 0},
        {"clip, sphere map, AA wireframe, prism", 1, 2, 0, 1, 1, 2, 1},
        {"clip, checker, solid, both", 1, 1, 0, 0, 0, 1, 1},
        {"sphere map, alpha never, status", 0, 2, 1, 0, 0, 0, 1},
    };
    for (const LeftoverCase& c : cases) {
        demo.settings.clipMode = c.clipMode;
        demo.settings.textureMode = c.textureMode;
        demo.settings.alphaTestNever = c.alphaTestNever;
        demo.settings.wireframe = c.wireframe;
        demo.settings.antialiasLines = c.antialiasLines;
        demo.settings.sceneMode = c.sceneMode;
        // Clearing the time first keeps a status from the previous row out of this frame unless
        // the row asks for one.
        demo.statusUntil = 0;
        if (c.status)
            UpdateStatusText();
        // The settings were written directly and not by key commands, so the sphere list that fits
        // them has to be chosen here before painting.
        SelectSphereList();
        PaintFrame();

        GLint mode = 0, depth = 0, projectionDepth = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(GL_MODELVIEW, mode) << c.name;
        GLdouble modelview[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        EXPECT_TRUE(IsIdentity(modelview)) << c.name;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        // An identity matrix on top could still hide an unmatched glPushMatrix; depth 1 shows that
        // the pushes and pops balance. The projection stack gets the same check.
        EXPECT_EQ(1, depth) << c.name;
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
        EXPECT_EQ(1, projectionDepth) << c.name;
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        // glClear respects the depth mask, so a frame that left depth writes off would keep the
        // next one from clearing its depth buffer.
        EXPECT_EQ(GL_TRUE, depthWrites) << c.name;
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << c.name;
        EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0)) << c.name;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << c.name;
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST)) << c.name;
        EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH)) << c.name;
        GLint listBase = -1;
        glGetIntegerv(GL_LIST_BASE, &listBase);
        // glCallLists adds the list base to each index, so a base left over from drawing text
        // would shift later calls to other lists.
        EXPECT_EQ(0, listBase) << c.name;
        EXPECT_EQ(GL_NO_ERROR, (GLenum)glGetError()) << c.name;
    }
}

TEST_F(FrameStateTest, FrameSetsFogCullingShadingAndTheClipPlane)
{
    CreateWindowOfClientSize(320, 240);
    demo.settings.fogMode = 1;
    demo.settings.cullMode = 2;
    demo.settings.smoothShading = 0;
    demo.settings.clipMode = 1;
    PaintFrame();
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    GLint fogMode = 0;
    glGetIntegerv(GL_FOG_MODE, &fogMode);
    EXPECT_EQ(GL_LINEAR, fogMode);
    GLfloat start = 0, end = 0, colour[4] = {};
    glGetFloatv(GL_FOG_START, &start);
    glGetFloatv(GL_FOG_END, &end);
    glGetFloatv(GL_FOG_COLOR, colour);
    EXPECT_EQ(5.0f, start);
    EXPECT_EQ(40.0f, end);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kFogColor[i], colour[i]);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint face = 0, shading = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(GL_FRONT, face);
    glGetIntegerv(GL_SHADE_MODEL, &shading);
    EXPECT_EQ(GL_FLAT, shading);
    GLdouble plane[4];
    glGetClipPlane(GL_CLIP_PLANE0, plane);
    // This keeps points with x + y - z >= 10. The centre sphere at (0, 0, -3) gives 3 and falls on
    // the far side. GL returns the plane in eye coordinates, so the exact values also need it to
    // have been set under an identity modelview.
    const GLdouble kept[4] = {1, 1, -1, -10};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kept[i], plane[i]) << "the first pass's side is back in place";

    // The same context is used again, so these checks show that a frame switches off what an
    // earlier one had on.
    demo.settings.fogMode = 0;
    demo.settings.cullMode = 0;
    demo.settings.smoothShading = 1;
    PaintFrame();
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_SHADE_MODEL, &shading);
    EXPECT_EQ(GL_SMOOTH, shading);
    // Indexed by cullMode. Entry 0 only fills the place of the mode without culling, and the loop
    // starts at 1.
    const GLenum faces[4] = {0, GL_BACK, GL_FRONT, GL_FRONT_AND_BACK};
    for (int mode = 1; mode <= 3; ++mode) {
        demo.settings.cullMode = mode;
        PaintFrame();
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << mode;
        glGetIntegerv(GL_CULL_FACE_MODE, &face);
        EXPECT_EQ((GLint)faces[mode], face) << mode;
    }
}

TEST_F(FrameStateTest, OneSphereModePinsTheCentreEveryFrame)
{
    CreateWindowOfClientSize(320, 240);
    demo.settings.oneSphere = 1;
    demo.settings.doubleBuffer = 0;
    for (int frame = 0; frame < 3; ++frame) {
        demo.centerX = 2.0f;
        demo.centerY = -1.5f;
        // The centre is moved away before each frame, so pinning it just once, when the mode is
        // switched on, would fail from the second frame.
        demo.centerZ = -20.0f + frame;
        PaintFrame();
        EXPECT_EQ(0.0f, demo.centerX);
        EXPECT_EQ(0.0f, demo.centerY);
        EXPECT_EQ(-3.0f, demo.centerZ);
    }
    demo.settings.oneSphere = 0;
    demo.centerZ = -20.0f;
    PaintFrame();
    EXPECT_EQ(-20.0f, demo.centerZ) << "left alone without one-sphere mode";
}

// ---------------------------------------------------------------- Scene contents

using SceneTest = MainWindowTest;

TEST_F(SceneTest, SphereColourSetsTheCurrentColourAndFrontMaterial)
{
    CreateWindowOfClientSize(200, 120);
    // 320 does not fit a byte; only its low eight bits count, so the expected alpha is 64.
    SetSphereColor(Rgb(0x11, 0x80, 0xFF), 64 + 256);
    GLfloat colour[4], ambient[4], diffuse[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    const int bytes[4] = {0x11, 0x80, 0xFF, 64};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(bytes[i] / 255.0f, colour[i], 1e-6f) << i;
        // The material is compared exactly and so needs this very factor, a rounded 1 / 255, while
        // the current colour goes through GL's own byte conversion and is allowed a tolerance.
        EXPECT_EQ(bytes[i] * 0.003921569f, ambient[i]) << i;
        EXPECT_EQ(bytes[i] * 0.003921569f, diffuse[i]) << i;
    }
}

// The black pass colours with glColor only: the material stays as the last
// coloured sphere left it.
TEST_F(SceneTest, BlackPassKeepsTheLastColouredMaterial)
{
    CreateWindowOfClientSize(200, 120);
    // Argument 0 draws the coloured pass and 1 the black one. The coloured pass must come first,
    // because it sets the material that the black pass is then expected to leave alone.
    DrawSpheres(0);
    // Spheres are drawn slot by slot, so the state left behind is that of the highest slot.
    PackedRgb last = demo.ringColors[demo.settings.sphereCount - 1];
    GLfloat colour[4], diffuse[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_NEAR((last & 0xFF) / 255.0f, colour[0], 1e-6f);
    EXPECT_NEAR(64 / 255.0f, colour[3], 1e-6f);

    DrawSpheres(1);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_EQ(0.0f, colour[0]);
    EXPECT_EQ(0.0f, colour[1]);
    EXPECT_EQ(0.0f, colour[2]);
    EXPECT_EQ(1.0f, colour[3]) << "ring spheres in black at alpha 255";
    EXPECT_EQ((last & 0xFF) * 0.003921569f, diffuse[0]);
    EXPECT_EQ(64 * 0.003921569f, diffuse[3]);

    demo.settings.oneSphere = 1;
    DrawSpheres(1);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_NEAR(192 / 255.0f, colour[3], 1e-6f) << "the black centre sphere";

    demo.settings.oneSphere = 0;
    demo.settings.wireframe = 1;
    demo.settings.antialiasLines = 1;
    // Blending is switched on here so that finding it off afterwards can only be the work of the
    // drawing call.
    glEnable(GL_BLEND);
    DrawSpheres(0);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(1.0f, colour[3]) << "anti-aliased lines are drawn opaque";
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending is off after anti-aliased lines";
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    GLdouble modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_TRUE(IsIdentity(modelview)) << "spheres leave the matrix as they found it";
}

// One record from the feedback buffer: its token and the vertices that followed it, with x and y
// in window coordinates.
struct FeedbackPrimitive {
    GLenum token;
    std::vector<std::vector<GLfloat>> vertices;  // x, y, z, r, g, b, a
};

// Records the prism in feedback mode; it is drawn in immediate mode, which
// this GL records faithfully.
std::vector<FeedbackPrimitive> RecordPrism()
{
    std::vector<GLfloat> buffer(4096);
    // The buffer must be handed over before feedback mode is entered. GL_3D_COLOR writes seven
    // floats per vertex in RGBA mode; nine lines take 9 * (1 + 14) = 135 floats, well within 4096.
    glFeedbackBuffer((GLsizei)buffer.size(), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    DrawTriangle();
    // Going back to render mode returns the number of floats written, or a negative number if the
    // buffer overflowed. In that case the loop below does not run and the result is empty, which
    // the callers' checks catch.
    int used = glRenderMode(GL_RENDER);
    std::vector<FeedbackPrimitive> primitives;
    int i = 0;
    // Moves i past n vertices, but stops before a vertex that would run beyond the recorded data.
    auto take = [&](FeedbackPrimitive* p, int n) {
        for (int k = 0; k < n && i + 7 <= used; ++k, i += 7)
            p->vertices.push_back(std::vector<GLfloat>(&buffer[i], &buffer[i] + 7));
    };
    while (i < used) {
        FeedbackPrimitive p;
        // The token decides how much follows: a polygon gives its own vertex count, a line has two
        // vertices and a point one. After another token the length is unknown, so reading stops
        // there.
        p.token = (GLenum)buffer[i++];
        if (p.token == GL_POLYGON_TOKEN)
            take(&p, (int)buffer[i++]);
        else if (p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN)
            take(&p, 2);
        else if (p.token == GL_POINT_TOKEN)
            take(&p, 1);
        else
            break;
        primitives.push_back(p);
    }
    return primitives;
}

// Which corner colour a feedback vertex carries: 0 red, 1 green, 2 blue, -1 none.
int CornerOf(const std::vector<GLfloat>& v)
{
    for (int corner = 0; corner < 3; ++corner) {
        // Corners carry alpha 0.25 and exactly one full channel. A vertex made by clipping would
        // carry a blend of colours and come out as -1, so the prism has to lie wholly inside the
        // view.
        bool match = v[6] == 0.25f;
        for (int c = 0; c < 3; ++c)
            match = match && v[3 + c] == (c == corner ? 1.0f : 0.0f);
        if (match)
            return corner;
    }
    return -1;
}

// Unlit, so the feedback colours are the vertex colours themselves.
void PrepareUnlitFrame()
{
    demo.settings.lightCount = 0;
    // Culled faces never reach the feedback buffer, so culling must be off for the back faces to
    // be counted.
    demo.settings.cullMode = 0;
    demo.settings.doubleBuffer = 0;
    // Painting one frame loads the viewport, projection and polygon state under which RecordPrism
    // then draws.
    PaintFrame();
}

TEST_F(SceneTest, WireframePrismIsTwoTriangleOutlinesAndThreeJoiningEdges)
{
    CreateWindowOfClientSize(320, 240);
    demo.settings.wireframe = 1;
    PrepareUnlitFrame();
    std::vector<FeedbackPrimitive> prims = RecordPrism();
    // Two outlines of three edges each and three joining edges make nine lines.
    ASSERT_EQ(9u, prims.size());
    int joining = 0;
    for (const FeedbackPrimitive& p : prims) {
        ASSERT_TRUE(p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN);
        ASSERT_EQ(2u, p.vertices.size());
        int a = CornerOf(p.vertices[0]);
        int b = CornerOf(p.vertices[1]);
        EXPECT_NE(-1, a);
        EXPECT_NE(-1, b);
        // Front and back corners share a colour, so a line with the same colour at both ends runs
        // from front to back, and an outline edge joins two different colours.
        if (a == b) {
            ++joining;
            EXPECT_NEAR(p.vertices[0][0], p.vertices[1][0], 6.0f) << "an edge of depth 0.25";
            EXPECT_NEAR(p.vertices[0][1], p.vertices[1][1], 6.0f) << "an edge of depth 0.25";
        }
    }
    EXPECT_EQ(3, joining) << "one joining edge per corner";
}

TEST_F(SceneTest, SolidPrismIsTwoTrianglesAndThreeQuads)
{
    CreateWindowOfClientSize(320, 240);
    PrepareUnlitFrame();
    std::vector<FeedbackPrimitive> prims = RecordPrism();
    // However the GL splits polygons, n - 2 triangles per n-gon add up.
    int triangles = 0;
    for (const FeedbackPrimitive& p : prims) {
        ASSERT_EQ((GLenum)GL_POLYGON_TOKEN, p.token);
        // A triangle counts 1 and a quad 2, whether or not GL splits it, so two triangles and
        // three quads give 2 + 6 = 8.
        triangles += (int)p.vertices.size() - 2;
        for (const auto& v : p.vertices)
            EXPECT_NE(-1, CornerOf(v));
    }
    EXPECT_EQ(8, triangles) << "front and back faces and three side quads";
}

// ---------------------------------------------------------------- Frame pixels

// Unlit, unfogged frames draw spheres in their own byte colours, so pixels
// can be compared with the colours the scene chose.
class FramePixelsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        CreateWindowOfClientSize(640, 480);
        demo.settings.lightCount = 0;
        // With single buffering the finished frame is in the front buffer, where Draw and At read
        // it.
        demo.settings.doubleBuffer = 0;
    }
    // Paints first and then reads, so it shows changed settings. At reads the frame already there,
    // which lets one frame be probed at several points.
    unsigned Draw(Pixel p)
    {
        PaintFrame();
        return ReadPixel(p.x, p.y, GL_FRONT);
    }
    unsigned At(Pixel p) { return ReadPixel(p.x, p.y, GL_FRONT); }
    Pixel Centre() { return Pixel{demo.clientWidth / 2, demo.clientHeight / 2}; }
};

// A byte colour scaled by an alpha, as additive blending weighs it.
unsigned Weighted(PackedRgb rgb, int alpha)
{
    int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    // The division truncates: (220, 73, 73) at alpha 64 becomes (55, 18, 18). Callers allow a
    // tolerance for GL's own rounding.
    return Rgb(r * alpha / 255, g * alpha / 255, b * alpha / 255);
}

TEST_F(FramePixelsTest, BackgroundIsTheFogColourWithFogAndBlackWithout)
{
    const Pixel corners[] = {{2, 2}, {637, 477}, {2, 477}, {637, 2}};
    // Fog comes on, goes off and comes on again, so both directions of the change have to reach
    // the clear colour.
    struct { int fog; unsigned background; } cases[] = {{1, kFogPixel}, {0, 0u}, {1, kFogPixel}};
    for (const auto& c : cases) {
        demo.settings.fogMode = c.fog;
        PaintFrame();
        for (const Pixel& p : corners)
            EXPECT_TRUE(ColorNear(c.background, At(p))) << "fog " << c.fog << " at " << p.x
                                                        << "," << p.y << ": " << std::hex << At(p);
    }
}

TEST_F(FramePixelsTest, RingSlotsSitWhereTheLayoutPutsThemAndTurnWithTheirRing)
{
    demo.centerZ = -20.0f;  // out of the way of ring 0
    struct { int slot; PackedRgb colour; } slots[] = {
        {0, Rgb(220, 73, 73)}, {5, Rgb(110, 183, 36)}, {10, Rgb(0, 146, 146)}, {15, HueToRgb(0.75f)}};
    PaintFrame();
    for (const auto& s : slots)
        EXPECT_TRUE(ColorNear(s.colour, At(RingZeroSlotPixel(s.slot)))) << "slot " << s.slot;
    // These points are fixed eye coordinates, not read from ringPositions, so they would catch a
    // layout that is wrong in the same way as the frame.
    EXPECT_TRUE(ColorNear(Rgb(220, 73, 73), At(ProjectToPixel(0, 5, -10)))) << "slot 0 on top";
    EXPECT_TRUE(ColorNear(Rgb(110, 183, 36), At(ProjectToPixel(5, 0, -10)))) << "slot 5 right";

    demo.ringAngle[0] = 90.0f;  // a quarter turn counter-clockwise
    PaintFrame();
    EXPECT_TRUE(ColorNear(Rgb(220, 73, 73), At(ProjectToPixel(-5, 0, -10)))) << "slot 0 left";
    EXPECT_TRUE(ColorNear(Rgb(110, 183, 36), At(ProjectToPixel(0, 5, -10)))) << "slot 5 on top";

    demo.ringAngle[0] = 0.0f;
    demo.settings.offsetX = 2.0f;
    PaintFrame();
    EXPECT_TRUE(ColorNear(Rgb(110, 183, 36), At(ProjectToPixel(7, 0, -10)))) << "moved by offset";
}

TEST_F(FramePixelsTest, OneSphereModeDrawsOnlyThePinnedCentreSphere)
{
    Pixel top = ProjectToPixel(0, 5, -10);
    EXPECT_TRUE(ColorNear(demo.centerColor, Draw(Centre())));
    EXPECT_TRUE(ColorNear(demo.ringColors[0], At(top)));

    demo.settings.oneSphere = 1;
    demo.centerZ = -25.0f;
    // Draw paints before it reads, so the -25 written above must have been replaced by then; the
    // two checks after it look at the same frame.
    EXPECT_TRUE(ColorNear(demo.centerColor, Draw(Centre()))) << "pinned back at z -3";
    EXPECT_TRUE(ColorNear(0u, At(top))) << "no rings";
    // The point lies 144 pixels above the middle. A sphere still at z -25 would need a radius of
    // about 10 to reach it.
    EXPECT_TRUE(ColorNear(demo.centerColor, At(ProjectToPixel(0, 1.2f, -3.0f))))
        << "as large as at z -3";
}

TEST_F(FramePixelsTest, SceneModeChoosesSpheresPrismOrBoth)
{
    demo.centerZ = -20.0f;  // behind the prism
    Pixel prism = ProjectToPixel(0, -2, -9);
    Pixel sphere = RingZeroSlotPixel(5);
    // Unlit, the prism's colour there mixes red and green with a little blue.
    const unsigned prismColour = Rgb(120, 120, 16);
    // The first mode comes back at the end, so the prism must also vanish again after being shown.
    struct { int sceneMode; bool spheres, prism; } cases[] = {
        {0, true, false}, {1, true, true}, {2, false, true}, {0, true, false}};
    for (const auto& c : cases) {
        demo.settings.sceneMode = c.sceneMode;
        unsigned atSphere = Draw(sphere);
        unsigned atPrism = At(prism);
        EXPECT_EQ(c.spheres, ColorNear(demo.ringColors[5], atSphere))
            << "scene " << c.sceneMode << std::hex << " sphere pixel " << atSphere;
        if (!c.spheres) {
            EXPECT_TRUE(ColorNear(0u, atSphere)) << "scene " << c.sceneMode;
        }
        EXPECT_EQ(c.prism, ColorNear(prismColour, atPrism, 3))
            << "scene " << c.sceneMode << std::hex << " prism pixel " << atPrism;
    }
}

TEST_F(FramePixelsTest, AlphaTestNeverRejectsTheWholeSceneButNotTheOverlay)
{
    struct { const char* name; int fog; unsigned clip; int sceneMode; int lights; } cases[] = {
        {"spheres", 0, 0, 0, 0},
        {"lit, clipped, prism", 0, 1, 1, 4},
        {"fog, prism only", 1, 0, 2, 1},
    };
    for (const auto& c : cases) {
        demo.settings.fogMode = c.fog;
        demo.settings.clipMode = c.clip;
        demo.settings.sceneMode = c.sceneMode;
        demo.settings.lightCount = c.lights;
        unsigned clear = c.fog ? kFogPixel : 0u;
        demo.settings.alphaTestNever = 0;
        PaintFrame();
        // More than 1000 pixels must differ while the test is off; otherwise finding none with it
        // on would prove nothing.
        EXPECT_GT(CountDifferentFrom(ReadWholeBuffer(GL_FRONT), clear), 1000) << c.name;
        demo.settings.alphaTestNever = 1;
        PaintFrame();
        EXPECT_EQ(0, CountDifferentFrom(ReadWholeBuffer(GL_FRONT), clear)) << c.name;
    }

    // This part relies on what the last row left behind: fog on, so the background is kFogPixel,
    // and the alpha test still rejecting the scene.
    UpdateStatusText();
    PaintFrame();
    std::vector<unsigned> pixels = ReadWholeBuffer(GL_FRONT);
    int text = 0, elsewhere = 0;
    for (int y = 0; y < demo.clientHeight; ++y) {
        for (int x = 0; x < demo.clientWidth; ++x) {
            if (ColorNear(kFogPixel, pixels[y * demo.clientWidth + x]))
                continue;
            // Rows count from the bottom, so a y above half the height is the upper half of the
            // window.
            if (y > demo.clientHeight / 2 && x < demo.clientWidth / 2)
                ++text;
            else
                ++elsewhere;
        }
    }
    EXPECT_GT(text, 50) << "the status lines still show at the top left";
    EXPECT_EQ(0, elsewhere);
}

TEST_F(FramePixelsTest, SingleBufferingDrawsIntoTheFrontBufferWithoutASwap)
{
    const unsigned marker = Rgb(51, 102, 153);
    demo.settings.fogMode = 1;
    glDrawBuffer(GL_BACK);
    // These floats are 51, 102 and 153 out of 255, the marker's bytes. The marker goes into the
    // back buffer, where drawing or clearing by a single-buffered frame would wipe it out.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(ColorNear(marker, ReadPixel(2, 2, GL_BACK)));

    demo.settings.doubleBuffer = 0;
    PaintFrame();
    EXPECT_TRUE(ColorNear(kFogPixel, ReadPixel(2, 2, GL_FRONT)));
    EXPECT_TRUE(ColorNear(marker, ReadPixel(2, 2, GL_BACK))) << "back buffer untouched";
    GLint drawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(GL_FRONT, drawBuffer);

    demo.settings.doubleBuffer = 1;
    PaintFrame();
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(GL_BACK, drawBuffer);
}

// The first pass keeps x + y - z >= 10; the far side comes in the second,
// added at the spheres' alpha 64 (the black copy adds nothing unlit).
TEST_F(FramePixelsTest, ClipPlaneDrawsTheFarSideAsATranslucentSecondPass)
{
    // At radius 5 and depth -10, slot 2 stands 36 degrees from the top and gives x + y - z of
    // about 17, above the limit of 10. Slot 12, directly opposite, gives about 3.
    Pixel keptSide = RingZeroSlotPixel(2);  // upper right of ring 0: kept side
    Pixel farSide = RingZeroSlotPixel(12);  // lower left of ring 0: far side
    PackedRgb nearColour = demo.ringColors[2];
    PackedRgb farColour = demo.ringColors[12];
    PackedRgb centreColour = demo.centerColor;  // at z -3: far side

    demo.settings.clipMode = 0;
    PaintFrame();
    EXPECT_TRUE(ColorNear(nearColour, At(keptSide)));
    EXPECT_TRUE(ColorNear(farColour, At(farSide)));
    EXPECT_TRUE(ColorNear(centreColour, At(Centre())));

    demo.settings.clipMode = 1;
    PaintFrame();
    EXPECT_TRUE(ColorNear(nearColour, At(keptSide))) << std::hex << At(keptSide);
    EXPECT_TRUE(ColorNear(Weighted(farColour, 64), At(farSide), 2)) << std::hex << At(farSide);
    EXPECT_TRUE(ColorNear(Weighted(centreColour, 64), At(Centre()), 2)) << std::hex << At(Centre());

    // Onto the fog colour the same pass adds the fogged sphere and its fogged
    // black copy, so the far side comes out brighter than the background.
    demo.settings.fogMode = 1;
    PaintFrame();
    unsigned fogged = At(Centre());
    // Subtracting 1 from the background turns the strict comparison into "at least as bright" for
    // each channel; the check after the loop asks for a clear difference in one of them.
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_GT((int)((fogged >> shift) & 0xFF), (int)((kFogPixel >> shift) & 0xFF) - 1)
            << std::hex << fogged;
    EXPECT_FALSE(ColorNear(kFogPixel, fogged, 4)) << std::hex << fogged;
}

// ---------------------------------------------------------------- Checker texture

TEST(CheckerImageTest, SquaresOfEightAlternateFromAWhiteCorner)
{
    std::vector<unsigned char> image(kCheckerSize * kCheckerSize * 4, 0);
    BuildCheckerImage(image.data());
    ExpectCheckerTexels(image.data());
    // The table covers all four channels at the square borders; this sweep checks red and alpha of
    // each texel against the formula.
    for (int r = 0; r < kCheckerSize; ++r) {
        for (int c = 0; c < kCheckerSize; ++c) {
            const unsigned char* t = &image[4 * (r * kCheckerSize + c)];
            unsigned char level = ((r / 8 + c / 8) % 2) ? 128 : 255;
            ASSERT_EQ(level, t[0]) << r << "," << c;
            ASSERT_EQ(255, t[3]) << r << "," << c;
        }
    }
}

class CheckerTextureTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        CreateWindowOfClientSize(320, 240);
        demo.settings.doubleBuffer = 0;
    }
    void DrawInTextureMode(int mode)
    {
        // The order matters: the list is chosen from the new mode, and the frame then draws that
        // list.
        demo.settings.textureMode = mode;
        SelectSphereList();
        PaintFrame();
    }
};

TEST_F(CheckerTextureTest, FirstTexturedFrameLoadsTheCheckerWithEveryReducedLevel)
{
    DrawInTextureMode(0);
    EXPECT_EQ(0, demo.textureBuilt) << "nothing is made before it is needed";
    DrawInTextureMode(1);
    EXPECT_EQ(1, demo.textureBuilt);
    glEnable(GL_TEXTURE_2D);
    std::vector<unsigned char> level0 = ReadTextureLevel0();
    ExpectCheckerTexels(level0.data());
    std::vector<unsigned char> image(level0.size());
    BuildCheckerImage(image.data());
    // Byte equality also shows that the texture is stored with a full eight bits per channel.
    EXPECT_EQ(0, memcmp(image.data(), level0.data(), image.size()));

    GLint width = 0, height = 0, smallest = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // Each level halves the side, so level 6 of a 64-texel image is 64 / 64 = 1 texel wide.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 6, GL_TEXTURE_WIDTH, &smallest);
    EXPECT_EQ(64, width);
    EXPECT_EQ(64, height);
    EXPECT_EQ(1, smallest) << "the whole chain down to 1 x 1";

    // Level 3 is 8 x 8: one texel per square, still a checkerboard.
    unsigned char level3[8 * 8 * 4];
    glGetTexImage(GL_TEXTURE_2D, 3, GL_RGBA, GL_UNSIGNED_BYTE, level3);
    // Each level 3 texel averages one 8 x 8 square of a single shade, so the values stay exactly
    // 255 and 128. Indices 4 * 8 and 4 * 9 are the first two texels of the second row.
    EXPECT_EQ(255, level3[0]);
    EXPECT_EQ(128, level3[4]);
    EXPECT_EQ(128, level3[4 * 8]);
    EXPECT_EQ(255, level3[4 * 9]);
    glDisable(GL_TEXTURE_2D);
}

TEST_F(CheckerTextureTest, ImageIsLoadedOnceHoweverManyTexturedFrames)
{
    DrawInTextureMode(1);
    const unsigned char marker[4] = {1, 2, 3, 4};
    // Overwrites the corner texel of the texture the first frame left bound. Loading the image
    // again would turn it back to white.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, marker);
    for (int mode : {1, 2, 0, 1, 2, 2, 0, 1})
        DrawInTextureMode(mode);
    EXPECT_EQ(1, demo.textureBuilt);
    std::vector<unsigned char> level0 = ReadTextureLevel0();
    EXPECT_EQ(0, memcmp(marker, level0.data(), 4)) << "not loaded again";
    EXPECT_EQ(128, level0[4 * 8]) << "the rest is the checker still";
}

TEST_F(CheckerTextureTest, SphereMapGenerationIsOnOnlyUntilTheNextCheckerFrame)
{
    DrawInTextureMode(2);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
    GLint genS = 0, genT = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &genS);
    glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &genT);
    EXPECT_EQ(GL_SPHERE_MAP, genS);
    EXPECT_EQ(GL_SPHERE_MAP, genT);

    DrawInTextureMode(0);
    // Generation has no effect while texturing is off, so an untextured frame can leave it on. The
    // next checker frame has to switch it off, or the sphere's own coordinates would be ignored.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S)) << "untextured frames leave generation be";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    DrawInTextureMode(1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
}

TEST_F(CheckerTextureTest, EveryTexturedFrameSetsTheParametersAgain)
{
    for (int mode : {1, 2}) {
        DrawInTextureMode(mode);
        GLint wrapS = 0, wrapT = 0, mag = 0, min = 0, env = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        EXPECT_EQ(GL_REPEAT, wrapS) << mode;
        EXPECT_EQ(GL_REPEAT, wrapT) << mode;
        EXPECT_EQ(GL_LINEAR, mag) << mode;
        EXPECT_EQ(GL_LINEAR_MIPMAP_NEAREST, min) << mode;
        EXPECT_EQ(GL_MODULATE, env) << mode;

        // Spoils each parameter after the checks, so the frame for mode 2 passes only if it sets
        // them all itself and does not rely on the first one.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
}

// Modulated, white squares show the sphere's colour and grey ones the same
// colour at 128/255.
TEST_F(CheckerTextureTest, TexturedSphereShowsItsColourAndTheHalfShade)
{
    demo.settings.lightCount = 0;
    // One-sphere mode holds the sphere close at z -3, which gives both shades plenty of pixels.
    demo.settings.oneSphere = 1;
    for (int mode : {1, 2}) {
        DrawInTextureMode(mode);
        std::vector<unsigned> pixels = ReadWholeBuffer(GL_FRONT);
        PackedRgb full = demo.centerColor;
        // For (220, 73, 73) the grey shade is (110, 36, 36), far enough from the full colour that
        // a tolerance of 2 cannot confuse the two.
        unsigned half = Rgb((full & 0xFF) * 128 / 255, ((full >> 8) & 0xFF) * 128 / 255,
                            ((full >> 16) & 0xFF) * 128 / 255);
        int fullCount = 0, halfCount = 0;
        for (unsigned p : pixels) {
            fullCount += ColorNear(full, p, 2) ? 1 : 0;
            halfCount += ColorNear(half, p, 2) ? 1 : 0;
        }
        EXPECT_GT(fullCount, 500) << "mode " << mode;
        EXPECT_GT(halfCount, 500) << "mode " << mode;
    }
}

// ---------------------------------------------------------------- Memory

using FrameMemoryTest = MainWindowTest;

// Frames run as fast as the loop spins; only the first textured one may
// take memory, for the checker image.
TEST_F(FrameMemoryTest, FramesAllocateNothingAfterTheFirstTexturedOne)
{
    CreateWindowOfClientSize(200, 120);
    demo.settings.sphereCount = kMinSpheres;  // the same paths with fewer spheres to wait for
    LayoutRings();
    demo.settings.fogMode = 1;
    demo.settings.clipMode = 1;
    demo.settings.lightCount = 4;
    demo.settings.lightKind = 2;
    demo.settings.sceneMode = 1;
    demo.settings.cullMode = 0;
    demo.settings.smoothShading = 0;
    demo.settings.antialiasLines = 1;
    demo.settings.overlayMode = 1;
    // Gives the overlay a line of text, so the measured frames go through its text drawing as
    // well.
    snprintf(demo.resultLines[1], kTextLineLength, "%s", "12.3 fps");
    // Each setting switches at its own pace, so the combinations keep changing. Frame 37, for
    // example, has texture mode 2, one sphere, vertex arrays and the alpha test on, with
    // wireframe, immediate mode and double buffering off.
    auto configure = [](int frame) {
        demo.settings.textureMode = 1 + frame % 2;
        demo.settings.oneSphere = frame % 3 != 0;
        demo.settings.wireframe = (frame / 2) % 2;
        demo.settings.useVertexArrays = (frame / 4) % 2;
        demo.settings.immediateMode = (frame / 8) % 2;
        demo.settings.doubleBuffer = (frame / 16) % 2;
        demo.settings.alphaTestNever = (frame / 32) % 2;
        demo.statusUntil = (frame / 3) % 2 ? 1 : 0;
        SelectSphereList();
    };
    // The slowest setting changes after 32 frames, so 64 frames show each setting in both states
    // and let first-use allocations happen before the count begins.
    for (int frame = 0; frame < 64; ++frame) {
        configure(frame);
        PaintFrame();
    }
#ifdef _WIN32
    // No wrappers here: the heap's bytes in use, which an allocation freed
    // within the same frame does not move.
    size_t before = HeapBytesInUse();
#else
    // Calls, not bytes: a block taken and given back in one frame still costs
    // the frame an allocator call.
    long before = AllocatorCallsSoFar();
#endif
    for (int frame = 0; frame < 100; ++frame) {
        configure(frame);
        PaintFrame();
    }
#ifdef _WIN32
    EXPECT_EQ(before, HeapBytesInUse()) << "100 frames with every mode on";
#else
    // Taken before the probe and before the expectations, so neither their allocations nor the
    // probe's are charged to the frames.
    long calls = AllocatorCallsSoFar() - before;
    // The volatile pointer keeps the compiler from removing an allocation nobody uses. Without
    // this probe, a counter that had stopped counting would report zero calls and pass.
    void* volatile probe = malloc(16);
    // Read before free, so the difference covers the malloc alone and must be exactly 1.
    long probed = AllocatorCallsSoFar() - before - calls;
    free(probe);
    EXPECT_EQ(0, calls) << "allocator calls in 100 frames with every mode on";
    EXPECT_EQ(1, probed) << "the count sees the program's own malloc";
#endif
}

// Every key that changes a frame's GL state, typed one after another, a frame
// after each, into the window and into a framebuffer object (where the
// off-screen program and the picture check draw): no frame leaves a GL error.
TEST_F(FrameStateTest, NoFrameRaisesAGlErrorInTheWindowOrAFramebufferObject)
{
    CreateWindowOfClientSize(300, 200);
    // The settings pile up, as each key acts on what the earlier ones left, and the second round
    // starts from the state the first one ended in. The failure message names the key just typed,
    // though an earlier one may have a part in it.
    const char kKeys[] = "?1*!9AaCDdFGGGIKLLLMNnQqTtTUVWwXYlllkcccmfiuvw-+";
    for (int intoObject = 0; intoObject < 2; ++intoObject) {
        SCOPED_TRACE(intoObject ? "framebuffer object" : "window");
        unsigned names[kFramebufferNames] = {0, 0, 0};
        char why[200] = "";
        // GL calls reach whichever context is current, so this must come before the framebuffer
        // functions are loaded and the object is made.
        MakeProgramContextCurrent();
        if (intoObject) {
            ASSERT_TRUE(LoadFramebufferObjects());
            ASSERT_TRUE(CreateFramebufferObject(300, 200, names, why, (int)sizeof why)) << why;
        }
        // Tells the frame code that its target is an object and not the window; the flag has to
        // agree with what is bound when DrawFrame runs.
        demo.frameIntoObject = intoObject;
        // glGetError hands out one recorded error at a time, so it is called until none is left.
        // Otherwise an error from the setup would be blamed on the first key.
        while (glGetError() != GL_NO_ERROR) {
        }
        for (const char* key = kKeys; *key; ++key) {
            RunKeyCommand((unsigned char)*key);
            // Context and object are set again after each key, so the frame goes to this round's
            // target whatever the command left current or bound.
            MakeProgramContextCurrent();
            if (intoObject)
                BindFramebufferObject(names[0]);
            DrawFrame();
            EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError()) << "after the key '" << *key << "'";
        }
        // The object is deleted while its context is still current, and the flag is cleared after
        // it so that later frames go to the window again.
        if (intoObject)
            DeleteFramebufferObject(names);
        demo.frameIntoObject = 0;
    }
}

}  // namespace
