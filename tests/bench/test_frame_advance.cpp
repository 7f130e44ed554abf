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
    for (int i = 1; i < demo.settings.fpsInterval; ++i)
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
        demo.settings.speed = speed;
        float a0 = 0, a1 = 0, a2 = 0, hue = 0;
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
        EXPECT_NEAR(1.0 * speed, demo.ringAngle[0], 1e-5);
        EXPECT_NEAR(-3.7 * speed, demo.ringAngle[1], 1e-5);
        EXPECT_NEAR(6.3 * speed, demo.ringAngle[2], 1e-5);
        EXPECT_NEAR(0.05 * speed, demo.huePhase, 1e-6);
    }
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
    // 10 ms a frame, 100 frames/s: an interval of 25 lasts the 250 ms a
    // sample needs; with '!' a frame lasts less, and samples wait until
    // 250 ms have passed, counting every frame in between.
    for (int frame = 1; frame <= 150; ++frame) {
        if (frame == 61 || frame == 101)
            Press('!');
        FakeClock::now += 10;
        Tick before = demo.fpsStartTick;
        AdvanceFrame();
        if (demo.fpsStartTick != before) {
            EXPECT_EQ(FakeClock::now, demo.fpsStartTick);
            samples.push_back({frame, demo.resultLines[1]});
        }
    }
    // Frame 61, the first of interval 1, comes 110 ms after the last sample:
    // too soon, and so do the next; at frame 75 (250 ms) the new interval's
    // sample divides its 1 frame and the 14 put off by 250 ms, reading low
    // once (15 of 25 frames). The 25-frame interval after frame 101 samples
    // at 125, its own 25 frames over 250 ms.
    std::vector<Sample> expected = {{25, "100"}, {50, "100"}, {75, "60"}, {100, "100"},
                                    {125, "100"}, {150, "100"}};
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
        {20, 1, 400, "62.5"},
        {20, 2, 400, "7.56 M Tri/Sec"},
        {12, 2, 250, "7.34 M Tri/Sec"},
        {32, 2, 250, "19.2 M Tri/Sec"},
        {32, 2, 1000, "4.81 M Tri/Sec"},
        {12, 1, 2500, "10"},
        {12, 0, 25000, "1"},
    };
    for (const auto& c : cases) {
        demo.settings.sphereCount = c.spheres;
        demo.settings.overlayMode = c.overlayMode;
        AdvanceToSample(c.elapsedMs);
        EXPECT_STREQ(c.text, demo.resultLines[1]) << c.spheres << " spheres, " << c.elapsedMs;
        EXPECT_FLOAT_EQ(25000.0f / c.elapsedMs, demo.rateFrames);
    }
}

TEST_F(FrameAdvanceTest, OverlayModeChangesTheTextOnlyAtTheNextSample)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    demo.settings.overlayMode = 1;
    AdvanceToSample(250);
    EXPECT_STREQ("100", demo.resultLines[1]);
    Press(' ');
    ASSERT_EQ(2, demo.settings.overlayMode);
    for (int i = 0; i < 24; ++i)
        AdvanceFrame();
    EXPECT_STREQ("100", demo.resultLines[1]);
    FakeClock::now += 250;
    AdvanceFrame();
    EXPECT_STREQ("12.1 M Tri/Sec", demo.resultLines[1]);
}

// A fast GL: intervals that last less than 250 ms on the tick (none at all,
// or a few steps of it) are put off, never shown as an infinite or jumping
// rate, and the sample that lasts long enough counts all their frames.
TEST_F(FrameAdvanceTest, SamplesOverTooShortATimeWaitAndCountTheirFrames)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    AdvanceToSample(500);
    ASSERT_STREQ("50", demo.resultLines[1]);
    Tick lastSample = demo.fpsStartTick;

    for (Tick elapsed = 0; elapsed < 250; elapsed += 30) {
        AdvanceToSample(elapsed);
        EXPECT_STREQ("50", demo.resultLines[1]) << elapsed << " ms";
        EXPECT_EQ(lastSample, demo.fpsStartTick);
        EXPECT_EQ(50.0f, demo.rateFrames);
    }
    // Nine intervals put off and the tenth: 250 frames in 250 ms.
    AdvanceToSample(250);
    EXPECT_STREQ("1e+03", demo.resultLines[1]);
    EXPECT_EQ(1000.0f, demo.rateFrames);
    lastSample = demo.fpsStartTick;

    Press('!');
    ASSERT_EQ(1, demo.settings.fpsInterval);
    for (int i = 0; i < 5; ++i)
        AdvanceFrame();
    EXPECT_STREQ("1e+03", demo.resultLines[1]);
    EXPECT_EQ(lastSample, demo.fpsStartTick);
    EXPECT_TRUE(std::isfinite(demo.rateFrames));

    // The five put off and this one: 6 frames in 260 ms.
    FakeClock::now += 260;
    AdvanceFrame();
    EXPECT_STREQ("23.1", demo.resultLines[1]);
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
