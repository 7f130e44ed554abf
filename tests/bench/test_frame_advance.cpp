/*
 * Drives the per-frame step directly and checks what it leaves in the shared `demo` state:
 * animation positions, the sampled rate text and the expiry of the status line. Each test creates
 * a window, sets the fields it cares about, calls AdvanceFrame a counted number of times and
 * compares. Tests that depend on time install the fake clock before the window is created, because
 * the start of the first sampling interval is read from that clock. Time then stands still unless
 * a test moves FakeClock::now, so the expected rates are exact quotients.
 */
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/frame_advance.h"
#include "bench/overlay.h"
#include "render/scene.h"
#include "state/demo_state.h"
#include "support/gl_fixture.h"

namespace {

using FrameAdvanceTest = MainWindowTest;

const Tick kStartTick = 1000;

// Runs the frames up to the next sample of the current interval; the clock
// moves only for the last one, which sees elapsedMs since the last sample.
void AdvanceToSample(Tick elapsedMs)
{
    // Stops one frame short of a full interval, so the count of frames must stand at a multiple of
    // fpsInterval on entry. Otherwise the sample would fall on one of these frames, before the
    // clock has moved.
    for (int i = 1; i < demo.fpsInterval; ++i)
        AdvanceFrame();
    FakeClock::now = demo.fpsStartTick + elapsedMs;
    AdvanceFrame();
}

TEST_F(FrameAdvanceTest, CentreSphereRecedesInACycleOf52Positions)
{
    CreateWindowOfClientSize(200, 120);
    EXPECT_EQ(-3.0f, demo.centerZ);
    std::vector<float> seen;
    for (int frame = 0; frame < 3 * 52; ++frame) {
        AdvanceFrame();
        seen.push_back(demo.centerZ);
    }
    for (int i = 0; i < (int)seen.size(); ++i) {
        // Positions are multiples of 0.5, which a float holds exactly, so equality is sound here.
        // Index 51 gives -3.5 - 25.5 = -29, and index 52 is back at -3.5.
        EXPECT_EQ(-3.5f - 0.5f * (i % 52), seen[i]) << "frame " << i + 1;
        EXPECT_NE(-29.5f, seen[i]);
    }
    EXPECT_EQ(-29.0f, seen[51]) << "exactly -29 is kept";
    EXPECT_EQ(-3.5f, seen[52]) << "the next step restarts the cycle";
    EXPECT_EQ(3 * 52, demo.frameCount);
}

TEST_F(FrameAdvanceTest, OnlyADownwardStepPastMinus29Restarts)
{
    CreateWindowOfClientSize(200, 120);
    struct { float z, velocity, expected; } cases[] = {
        {-28.5f, -0.5f, -29.0f},
        {-29.0f, -0.5f, -3.5f},
        {-40.0f, 0.0f, -40.0f},
        {-40.0f, -0.0f, -40.0f},
        {-40.0f, 0.5f, -39.5f},
        {-29.0f, -0.25f, -3.5f},
    };
    // The restart position is fixed and does not depend on the velocity: -29 moved by -0.25 also
    // lands on -3.5, not on -3.25. A velocity of zero, including negative zero, does not count as
    // downward, so -40 stays where it is.
    for (const auto& c : cases) {
        demo.centerZ = c.z;
        demo.centerVelocityZ = c.velocity;
        AdvanceFrame();
        EXPECT_EQ(c.expected, demo.centerZ) << c.z << " by " << c.velocity;
    }
}

TEST_F(FrameAdvanceTest, RingsAndColourPhaseAccumulateInFloatBySpeed)
{
    CreateWindowOfClientSize(200, 120);
    for (float speed : {1.0f, 1.2f * 1.2f * 1.2f}) {
        demo.ringAngle[0] = demo.ringAngle[1] = demo.ringAngle[2] = 0;
        demo.huePhase = 0;
        demo.speed = speed;
        float a0 = 0, a1 = 0, a2 = 0, hue = 0;
        // The expected values are summed frame by frame in float, like the code under test, so
        // they carry the same rounding and can be compared exactly. A single multiplication by 10
        // could differ in the last bits.
        for (int frame = 0; frame < 10; ++frame) {
            AdvanceFrame();
            a0 += speed * 0.1f;
            a1 += speed * -0.37f;
            a2 += speed * 0.63f;
            hue += speed * 0.005f;
        }
        EXPECT_EQ(a0, demo.ringAngle[0]);
        EXPECT_EQ(a1, demo.ringAngle[1]);
        EXPECT_EQ(a2, demo.ringAngle[2]);
        EXPECT_EQ(hue, demo.huePhase);
        EXPECT_EQ(HueToRgb(demo.huePhase), demo.centerColor);
        // A second check against the closed form, which needs a tolerance: ten steps of 0.1 at
        // speed 1 make about 1.0.
        EXPECT_NEAR(1.0 * speed, demo.ringAngle[0], 1e-5);
        EXPECT_NEAR(-3.7 * speed, demo.ringAngle[1], 1e-5);
        EXPECT_NEAR(6.3 * speed, demo.ringAngle[2], 1e-5);
        EXPECT_NEAR(0.05 * speed, demo.huePhase, 1e-6);
    }
    // Ten frames at each of two speeds; resetting the angles does not reset the frame count.
    EXPECT_EQ(20, demo.frameCount);
}

TEST_F(FrameAdvanceTest, SamplesComeAtMultiplesOfTheInterval)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    ASSERT_EQ(kStartTick, demo.fpsStartTick);
    ASSERT_EQ(0, demo.frameCount);
    struct Sample { int frame; std::string text; };
    std::vector<Sample> samples;
    for (int frame = 1; frame <= 100; ++frame) {
        // The key switches the interval from 25 frames to 1 before frame 61, and back to 25 before
        // frame 71.
        if (frame == 61 || frame == 71)
            Press('!');
        FakeClock::now += 4;
        Tick before = demo.fpsStartTick;
        AdvanceFrame();
        // A moved start tick is the sign that a sample was taken. This works because the clock
        // advances before each frame, so a new start can't equal the old one.
        if (demo.fpsStartTick != before) {
            EXPECT_EQ(FakeClock::now, demo.fpsStartTick);
            samples.push_back({frame, demo.resultLines[1]});
        }
    }
    // 4 ms a frame is 250 frames/s; the sample right after a change of the
    // interval divides the new interval by the time since the last sample.
    std::vector<Sample> expected = {{25, "250"}, {50, "250"}, {61, "22.7"}};
    for (int frame = 62; frame <= 70; ++frame)
        expected.push_back({frame, "250"});
    // Frame 75 is the next multiple of 25, but the last sample was at frame 70: 25 frames over 5 *
    // 4 = 20 ms reads as 1250 frames/s, shown with three significant digits.
    expected.push_back({75, "1.25e+03"});
    expected.push_back({100, "250"});
    ASSERT_EQ(expected.size(), samples.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].frame, samples[i].frame) << i;
        EXPECT_EQ(expected[i].text, samples[i].text) << "frame " << samples[i].frame;
    }
}

TEST_F(FrameAdvanceTest, SampleTextIsFramesOrMillionsOfTrianglesPerSecond)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    // 12, 20 and 32 spheres a ring draw nominally 73,408, 121,024 and
    // 192,448 triangles a frame.
    struct { int spheres; int overlayMode; Tick elapsedMs; const char* text; } cases[] = {
        {20, 0, 250, "100"},
        {20, 1, 246, "102"},
        {20, 2, 246, "12.3 M Tri/Sec"},
        {12, 2, 250, "7.34 M Tri/Sec"},
        {32, 2, 250, "19.2 M Tri/Sec"},
        {32, 2, 3, "1.6e+03 M Tri/Sec"},
        {12, 1, 7, "3.57e+03"},
        {12, 0, 25000, "1"},
    };
    // Each case runs one whole interval, which leaves the frame count aligned for the next. With
    // 20 spheres and 246 ms, 25 frames give 101.6 frames/s, shown as 102, or 12.3 million
    // triangles/s in mode 2.
    for (const auto& c : cases) {
        demo.sphereCount = c.spheres;
        demo.overlayMode = c.overlayMode;
        AdvanceToSample(c.elapsedMs);
        EXPECT_STREQ(c.text, demo.resultLines[1]) << c.spheres << " spheres, " << c.elapsedMs;
        // rateFrames holds frames per second even when the text shows triangles.
        EXPECT_FLOAT_EQ(25000.0f / c.elapsedMs, demo.rateFrames);
    }
}

TEST_F(FrameAdvanceTest, OverlayModeChangesTheTextOnlyAtTheNextSample)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    demo.overlayMode = 1;
    AdvanceToSample(250);
    EXPECT_STREQ("100", demo.resultLines[1]);
    Press(' ');
    ASSERT_EQ(2, demo.overlayMode);
    // 24 frames stay inside the interval, so the old text remains; the 25th, below, takes the
    // sample.
    for (int i = 0; i < 24; ++i)
        AdvanceFrame();
    EXPECT_STREQ("100", demo.resultLines[1]);
    FakeClock::now += 250;
    AdvanceFrame();
    EXPECT_STREQ("12.1 M Tri/Sec", demo.resultLines[1]);
}

TEST_F(FrameAdvanceTest, SampleOverNoMeasurableTimeIsSkipped)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    AdvanceToSample(200);
    ASSERT_STREQ("125", demo.resultLines[1]);
    Tick lastSample = demo.fpsStartTick;

    // A sample is due here but no time has passed, so text, rate and start tick all keep their
    // values instead of dividing by zero.
    AdvanceToSample(0);
    EXPECT_STREQ("125", demo.resultLines[1]);
    EXPECT_EQ(lastSample, demo.fpsStartTick);
    EXPECT_EQ(125.0f, demo.rateFrames);

    Press('!');
    ASSERT_EQ(1, demo.fpsInterval);
    // With an interval of 1, a sample falls due on each of these frames, and each is skipped in
    // the same way.
    for (int i = 0; i < 5; ++i)
        AdvanceFrame();
    EXPECT_STREQ("125", demo.resultLines[1]);
    EXPECT_EQ(lastSample, demo.fpsStartTick);
    EXPECT_TRUE(std::isfinite(demo.rateFrames));

    // The skipped frames are not made up for: the rate is one frame over 16 ms, 62.5, although
    // several frames ran since the last sample.
    FakeClock::now += 16;
    AdvanceFrame();
    EXPECT_STREQ("62.5", demo.resultLines[1]);
    EXPECT_EQ(FakeClock::now, demo.fpsStartTick);
}

TEST_F(FrameAdvanceTest, StatusExpiresOnTheFirstIdleFrameAtItsTick)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    UpdateStatusText();
    ASSERT_EQ(kStartTick + 2000, demo.statusUntil);
    // One tick before the deadline the status still stands; it goes when the clock reaches the
    // deadline, and 0 then means that none is pending.
    FakeClock::now = kStartTick + 1999;
    AdvanceFrame();
    EXPECT_EQ(kStartTick + 2000, demo.statusUntil);
    FakeClock::now = kStartTick + 2000;
    AdvanceFrame();
    EXPECT_EQ(0u, demo.statusUntil);

    // While a benchmark rests on its results nothing expires and no sample
    // is taken; the first idle frame after it has left expires the status.
    UpdateStatusText();
    Tick until = demo.statusUntil;
    demo.benchState = kBenchShowingResults;
    // A marker that a sample would overwrite. The 60 frames below are more than two intervals of
    // 25, and the clock is already past the deadline, so only the benchmark state holds both back.
    snprintf(demo.resultLines[1], kTextLineLength, "kept");
    FakeClock::now += 10000;
    for (int i = 0; i < 60; ++i)
        AdvanceFrame();
    EXPECT_EQ(until, demo.statusUntil);
    EXPECT_STREQ("kept", demo.resultLines[1]);
    demo.benchState = kBenchLeave;
    AdvanceFrame();
    EXPECT_EQ(kBenchIdle, demo.benchState);
    EXPECT_EQ(until, demo.statusUntil) << "the leaving frame is not idle yet";
    AdvanceFrame();
    EXPECT_EQ(0u, demo.statusUntil);
}

}  // namespace
