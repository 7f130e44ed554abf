#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include "support/gl_fixture_win32.h"
#endif

#include "bench/benchmark.h"
#include "bench/frame_advance.h"
#include "bench/frame_record.h"
#include "quarble_version.h"
#include "state/build_info.h"
#include "state/demo_state.h"
#include "state/tick_source.h"
#include "support/gl_fixture.h"

namespace {

using BenchmarkTest = MainWindowTest;

// The run header's swap field, from what the window system itself says:
// Wine's WGL offers swap control, and the program asked for 0; Xvfb's GLX
// offers none.
std::string SwapIntervalAsTheGlSaysIt()
{
#ifdef _WIN32
    int interval = WglSwapInterval();
    return interval >= 0 ? std::to_string(interval) : "(no wglGetSwapIntervalEXT)";
#else
    return "not offered, the driver's: the display's refresh may cap the figures";
#endif
}

// Far enough below 2^31 that the runs started from here, some tens of seconds at most, never meet
// the wrap of the tick. The wrap has a test of its own that sets the clock directly.
const Tick kStartTick = 50000;

// One frame, msLater after the previous one.
void Frame(Tick msLater)
{
    // The clock moves before the call, so the frame sees the new time. A measurement of n such
    // frames therefore spans exactly n times msLater.
    FakeClock::now += msLater;
    AdvanceFrame();
}

// What a run did: how many calls each state took, and the captions in order.
struct RunRecord {
    // Keyed by the state before each call, so the call that moves on to another state still counts
    // for the one it left. That is why a measurement of 500 frames shows 500 here.
    std::map<int, int> callsInState;
    // Holds changes only: the caption showing when the recording begins is the baseline and is not
    // entered.
    std::vector<std::string> captions;
    int frames = 0;
};

// Advances frames until the benchmark rests on its results, the frames of a
// state msPerFrame(state) ms apart; checks that each measurement ends on
// exactly the call that reaches its frame count.
RunRecord RunToResults(Tick (*msPerFrame)(int state))
{
    RunRecord record;
    std::string caption = Caption();
    while (demo.benchState != kBenchShowingResults && record.frames < 10000) {
        int before = demo.benchState;
        int timedBefore = demo.frameCount - demo.benchStartFrame;
        Frame(msPerFrame(before));
        ++record.frames;
        record.callsInState[before] += 1;
        if ((before == kBenchMeasureFirst || before == kBenchMeasureArrays ||
             before == kBenchMeasureSphereMap) && demo.benchState != before) {
            int n = before == kBenchMeasureSphereMap ? 250 : 500;
            EXPECT_EQ(n, timedBefore + 1) << "state " << before << " ended off a round's end";
        }
        if (Caption() != caption) {
            caption = Caption();
            record.captions.push_back(caption);
        }
    }
    EXPECT_EQ(kBenchShowingResults, demo.benchState);
    return record;
}

// Ignores the state; it exists to fit RunToResults, which takes a function. At 10 ms a frame each
// measurement gives 100 frames a second.
Tick TenMs(int)
{
    return 10;
}

// Different frame times per phase, so that the three figures differ.
Tick PhaseFrameMs(int state)
{
    // Relies on the state numbers rising from phase to phase: 1 to 3, then 11 to 13, then 21 to
    // 23. The highest group must be tested first, since state 22 would also pass the test for the
    // arrays phase.
    if (state >= kBenchSetUpSphereMap)
        return 20;
    if (state >= kBenchSetUpArrays)
        return 8;
    return 10;
}

TEST_F(BenchmarkTest, ShortRunTimesExactly500FramesAndShowsTheScore)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    for (int i = 0; i < 25; ++i)
        Frame(10);
    ASSERT_STREQ("100", demo.resultLines[1]);
    demo.settings.overlayMode = 1;
    demo.settings.useVertexArrays = 1;
    demo.settings.lightCount = 3;
    demo.settings.textureMode = 1;
    demo.settings.immediateMode = 1;

    Press('b');
    EXPECT_EQ(kBenchStart, demo.benchState);
    Frame(10);
    EXPECT_EQ(kBenchSettleFirst, demo.benchState);
    EXPECT_EQ("Counting ...", Caption());
    EXPECT_EQ(0, demo.settings.overlayMode);
    Tick settleStart = FakeClock::now;
    EXPECT_EQ(settleStart, demo.benchPhaseTick);

    FakeClock::now = settleStart + 1000;
    AdvanceFrame();
    EXPECT_EQ(kBenchSettleFirst, demo.benchState) << "one second is not yet more than one second";
    FakeClock::now = settleStart + 1001;
    AdvanceFrame();
    ASSERT_EQ(kBenchMeasureFirst, demo.benchState);
    EXPECT_EQ(demo.frameCount, demo.benchStartFrame);
    Tick measureStart = FakeClock::now;
    EXPECT_EQ(measureStart, demo.benchPhaseTick);

    for (int i = 1; i < 500; ++i)
        Frame(9);
    EXPECT_EQ(kBenchMeasureFirst, demo.benchState) << "499 frames are not yet 500";
    // 500 frames in 4,921 ms are 101.6 frames/s; at 121,024 triangles a
    // frame that is 12.3 million a second.
    FakeClock::now = measureStart + 4921;
    AdvanceFrame();
    EXPECT_EQ(kBenchShowingResults, demo.benchState);
    EXPECT_FLOAT_EQ(500000.0f / 4921, demo.rateFrames);
    EXPECT_STREQ("12.3 Quarble Marks (M Tri/Sec)", demo.resultLines[0]);
    EXPECT_EQ("12.3 Quarble Marks (M Tri/Sec)", Caption());
    EXPECT_EQ(kOverlayShortResult, demo.settings.overlayMode);
    EXPECT_STREQ("100", demo.resultLines[1]) << "the overlay keeps the last frame-rate sample";

    // The short run sets nothing.
    EXPECT_EQ(1, demo.settings.useVertexArrays);
    EXPECT_EQ(3, demo.settings.lightCount);
    EXPECT_EQ(1, demo.settings.textureMode);
    EXPECT_EQ(1, demo.settings.immediateMode);

    // Resting on the results: nothing moves, no sample is taken.
    for (int i = 0; i < 60; ++i)
        Frame(10);
    EXPECT_EQ(kBenchShowingResults, demo.benchState);
    EXPECT_STREQ("100", demo.resultLines[1]);
    EXPECT_EQ(kOverlayShortResult, demo.settings.overlayMode);

    // Space leaves through 99 and the frame-rate counter starts over.
    Press(' ');
    EXPECT_EQ(kBenchLeave, demo.benchState);
    EXPECT_EQ(0, demo.settings.overlayMode);
    Frame(10);
    EXPECT_EQ(kBenchIdle, demo.benchState);
    EXPECT_EQ(0, demo.frameCount);
    EXPECT_EQ(FakeClock::now, demo.fpsStartTick);
    EXPECT_EQ("12.3 Quarble Marks (M Tri/Sec)", Caption()) << "the caption keeps the score";
    for (int i = 0; i < 25; ++i)
        Frame(10);
    EXPECT_STREQ("100", demo.resultLines[1]);
}

TEST_F(BenchmarkTest, LongRunMeasuresThreeConfigurationsAndLeavesTheLast)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    Press('T');
    ASSERT_EQ(demo.listTextured, demo.currentList);
    demo.settings.useVertexArrays = 1;
    demo.settings.lightCount = 2;
    demo.settings.immediateMode = 1;
    demo.settings.arrayStrips = 0;
    demo.settings.cullMode = 3;
    demo.settings.overlayMode = 2;

    Press('B');
    Frame(10);
    EXPECT_EQ(kBenchSettleFirst, demo.benchState);
    EXPECT_EQ(0, demo.settings.useVertexArrays);
    EXPECT_EQ(demo.listPlain, demo.currentList);
    EXPECT_EQ(1, demo.settings.lightCount);
    EXPECT_EQ(0, demo.settings.textureMode);
    EXPECT_EQ(0, demo.settings.immediateMode);
    EXPECT_EQ(0, demo.settings.overlayMode);

    RunRecord run = RunToResults(PhaseFrameMs);
    std::vector<std::string> captions = {"DL TriStrips ...", "VA Triangles ...",
                                         "DL SphereMap 4 Lights ...",
                                         "6.05 SphereMap DL (TriStrips) 4 Lights"};
    run.captions.insert(run.captions.begin(), "DL TriStrips ...");
    EXPECT_EQ(captions, run.captions);
    EXPECT_EQ(500, run.callsInState[kBenchMeasureFirst]);
    EXPECT_EQ(1, run.callsInState[kBenchSetUpArrays]);
    EXPECT_EQ(500, run.callsInState[kBenchMeasureArrays]);
    EXPECT_EQ(1, run.callsInState[kBenchSetUpSphereMap]);
    EXPECT_EQ(250, run.callsInState[kBenchMeasureSphereMap]);

    // 100, 125 and 50 frames/s at 121,024 triangles a frame.
    EXPECT_EQ(100.0f, demo.rateFrames);
    EXPECT_EQ(125.0f, demo.rateVertexArray);
    EXPECT_EQ(50.0f, demo.rateSphereMap);
    EXPECT_STREQ("Quarble Marks (M Tri/Sec)", demo.resultLines[0]);
    EXPECT_STREQ("12.1 Display List (TriStrips)", demo.resultLines[1]);
    EXPECT_STREQ("15.1 Vertex Array (Triangles)", demo.resultLines[2]);
    EXPECT_STREQ("6.05 SphereMap DL (TriStrips) 4 Lights", demo.resultLines[3]);
    EXPECT_EQ(kOverlayLongResults, demo.settings.overlayMode);

    // Nothing is restored: the last configuration stays, and what the run
    // does not name keeps the user's value.
    EXPECT_EQ(0, demo.settings.useVertexArrays);
    EXPECT_EQ(0, demo.varEnabled);
    EXPECT_EQ(demo.systemBlock, demo.arrayBase);
    EXPECT_EQ(demo.listPlain, demo.currentList);
    EXPECT_EQ(2, demo.settings.textureMode);
    EXPECT_EQ(4, demo.settings.lightCount);
    EXPECT_EQ(0, demo.settings.immediateMode);
    EXPECT_EQ(0, demo.settings.arrayStrips);
    EXPECT_EQ(3, demo.settings.cullMode);
}

TEST_F(BenchmarkTest, EachPhaseConfiguresOnItsFirstCall)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    demo.settings.wireframe = 1;
    demo.benchState = kBenchStart;
    demo.benchKind = kBenchLong;
    struct { int state; int useVertexArrays; GLuint DemoState::*list; int lights; int texture; } phases[] = {
        {kBenchSettleFirst, 0, &DemoState::listWire, 1, 0},
        {kBenchSettleArrays, 1, &DemoState::listWire, 1, 0},
        {kBenchSettleSphereMap, 0, &DemoState::listWire, 4, 2},
    };
    for (const auto& p : phases) {
        while (demo.benchState != p.state && demo.benchState != kBenchShowingResults)
            Frame(10);
        ASSERT_EQ(p.state, demo.benchState);
        EXPECT_EQ(p.useVertexArrays, demo.settings.useVertexArrays) << p.state;
        EXPECT_EQ(demo.*p.list, demo.currentList) << "wireframe draws its list, " << p.state;
        EXPECT_EQ(p.lights, demo.settings.lightCount) << p.state;
        EXPECT_EQ(p.texture, demo.settings.textureMode) << p.state;
        EXPECT_EQ(FakeClock::now, demo.benchPhaseTick) << p.state;
        EXPECT_EQ(0, demo.settings.overlayMode) << p.state;
    }
}

// Fixes how the end of settling is computed: the phase tick plus 1000 in 32 bits, compared with
// the current tick as signed numbers.
TEST_F(BenchmarkTest, SettleEndsOnlyWhenTheTickIsPastOneSecondInSignedTerms)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    // In the last row 0x7FFFFE00 + 0x3E8 gives 0x800001E8, which is negative as a signed number,
    // so the tick 0x7FFFFE01 is past it after 1 ms. Comparing the elapsed time with 1000, or the
    // sums as unsigned, would give a different answer there.
    struct { Tick phaseTick, now; bool ends; } cases[] = {
        {5000, 6000, false},
        {5000, 6001, true},
        {5000, 4000, false},
        {0xFFFFFF00u, 0x2E8u, false},   // the sum wraps past 2^32 to 744
        {0xFFFFFF00u, 0x2E9u, true},
        {0x7FFFFE00u, 0x7FFFFE01u, true},  // the sum turns negative
    };
    for (const auto& c : cases) {
        // Kind, state and tick are set afresh for each row, since a row that ends its settling
        // leaves the benchmark measuring.
        demo.benchKind = kBenchShort;
        demo.benchState = kBenchSettleFirst;
        demo.benchPhaseTick = c.phaseTick;
        FakeClock::now = c.now;
        AdvanceFrame();
        EXPECT_EQ(c.ends ? kBenchMeasureFirst : kBenchSettleFirst, demo.benchState)
            << std::hex << c.phaseTick << " " << c.now;
        // The phase tick is stamped anew only when settling ends; a frame that stays in the state
        // must leave it alone, or the wait would never finish.
        EXPECT_EQ(c.ends ? c.now : c.phaseTick, demo.benchPhaseTick);
    }
}

// A phase shorter than two seconds on the tick is timed again in whole
// rounds of its frames until it has lasted that long; its figure is every
// frame over the whole time. Worked by hand from the frame time: 1 ms a
// frame is 500 ms a round, four rounds, 1,000 frames/s; 3 ms is 1.5 s a
// round, two rounds, 333.3 frames/s; 4 ms already lasts 2 s. A tick that
// never moves ends the phase after 1,000 rounds, counted as 1 ms.
TEST_F(BenchmarkTest, AShortPhaseIsTimedInWholeRoundsUntilItHasLastedTwoSeconds)
{
    const struct {
        Tick msPerFrame;
        int timedFrames;
        float fps;
        const char* result;
    } cases[] = {
        {10, 500, 100.0f, "12.1 Quarble Marks (M Tri/Sec)"},
        {4, 500, 250.0f, "30.3 Quarble Marks (M Tri/Sec)"},
        {3, 1000, 1000.0f / 3.0f, "40.3 Quarble Marks (M Tri/Sec)"},
        {1, 2000, 1000.0f, "121 Quarble Marks (M Tri/Sec)"},
        {0, 500000, 500000000.0f, "6.05e+07 Quarble Marks (M Tri/Sec)"},
    };
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    for (const auto& c : cases) {
        Press('b');
        while (demo.benchState != kBenchMeasureFirst)
            Frame(10);
        int frames = 0;
        while (demo.benchState == kBenchMeasureFirst && frames < 600000) {
            Frame(c.msPerFrame);
            ++frames;
        }
        ASSERT_EQ(kBenchShowingResults, demo.benchState) << c.msPerFrame << " ms";
        EXPECT_EQ(c.timedFrames, frames) << c.msPerFrame << " ms";
        EXPECT_FLOAT_EQ(c.fps, demo.rateFrames) << c.msPerFrame << " ms";
        EXPECT_TRUE(std::isfinite(demo.rateFrames));
        EXPECT_STREQ(c.result, demo.resultLines[0]) << c.msPerFrame << " ms";
        Frame(10);
    }
}

// Windows' own tick steps 15.625 ms (15 or 16 ms at a time), whatever the
// program does; frames of 50 us (20,000 frames/s) on the fine clock, the
// tick following it in those steps: the figure stays within 1 % of the
// frames' true rate. (One 500-frame phase would last 25 ms, one or two
// steps: 16,000 or 33,000 frames/s.)
long long fineNowNs = 0;
long long FineNow()
{
    return fineNowNs;
}
Tick WindowsTick()
{
    return kStartTick + (Tick)(fineNowNs / 15625000 * 15625 / 1000);
}

TEST_F(BenchmarkTest, TheFigureHoldsOnATickOfWindowsStep)
{
    struct Restore {
        ~Restore() { SetFineClockSource(nullptr); }
    } restore;
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    fineNowNs = 0;
    SetFineClockSource(FineNow);
    SetTickSource(WindowsTick);
    std::string text;
    {
        StandardOutputCapture output(1u << 20);
        Press('b');
        int frames = 0;
        while (demo.benchState != kBenchShowingResults && frames < 200000) {
            fineNowNs += 50000;
            AdvanceFrame();
            ++frames;
        }
        text = output.Drain();
    }
    ASSERT_EQ(kBenchShowingResults, demo.benchState);
    EXPECT_NEAR(20000.0, demo.rateFrames, 200.0);
    // The record says how the phase was timed: 2 s of 50 us frames is 80
    // rounds of 500, or 81 where the tick's last step came late; the frame
    // times it lists are the last round's.
    int rounds = 0, frames = 0;
    double fineMs = 0;
    size_t at = text.find("| timed in ");
    ASSERT_NE(std::string::npos, at) << text;
    ASSERT_EQ(3, sscanf(text.c_str() + at, "| timed in %d rounds of 500 frames, to last 2000 ms on"
                        " the tick: %d frames in %lf ms", &rounds, &frames, &fineMs)) << text;
    EXPECT_GE(rounds, 80);
    EXPECT_LE(rounds, 81);
    EXPECT_EQ(500 * rounds, frames);
    EXPECT_DOUBLE_EQ(frames * 0.05, fineMs);
    EXPECT_NE(std::string::npos, text.find("| frames: 500 | median: 0.050 ms |")) << text;
}

TEST_F(BenchmarkTest, SpaceDuringAMeasurementAbortsWithoutAScore)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    Press('B');
    while (demo.benchState != kBenchMeasureArrays)
        Frame(10);
    for (int i = 0; i < 100; ++i)
        Frame(10);
    ASSERT_EQ(kBenchMeasureArrays, demo.benchState);
    std::string line1 = demo.resultLines[1];

    Press(' ');
    EXPECT_EQ(kBenchLeave, demo.benchState);
    Frame(10);
    EXPECT_EQ(kBenchIdle, demo.benchState);
    EXPECT_EQ(0, demo.frameCount);
    EXPECT_EQ(FakeClock::now, demo.fpsStartTick);
    EXPECT_EQ("VA Triangles ...", Caption()) << "the interrupted phase's caption stays";
    EXPECT_STREQ("", demo.resultLines[2]) << "no figure for the interrupted phase";
    EXPECT_EQ(line1, demo.resultLines[1]);
    EXPECT_EQ(1, demo.settings.useVertexArrays) << "the begun phase's settings stay";
    EXPECT_EQ(0, demo.settings.overlayMode);
}

TEST_F(BenchmarkTest, BPressedDuringARunStartsOverFromStateOne)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    Press('B');
    while (demo.benchState != kBenchMeasureArrays)
        Frame(10);
    Press('b');
    EXPECT_EQ(kBenchStart, demo.benchState);
    Frame(10);
    EXPECT_EQ(kBenchSettleFirst, demo.benchState);
    EXPECT_EQ("Counting ...", Caption());
    EXPECT_EQ(FakeClock::now, demo.benchPhaseTick);
    EXPECT_EQ(1, demo.settings.useVertexArrays) << "a short run changes no setting";

    Press('B');
    RunRecord run = RunToResults(TenMs);
    EXPECT_EQ(kOverlayLongResults, demo.settings.overlayMode);
    EXPECT_EQ(1, run.callsInState[kBenchStart]);
}

TEST_F(BenchmarkTest, ABenchmarkAdvancesOnlyWhileAnimating)
{
    UseFakeClock(kStartTick);
    for (int animate : {0, 1}) {
        SCOPED_TRACE(animate ? "animating" : "paused");
        ResetDemoState();
        CreateWindowOfClientSize(200, 120);
        Press('b');
        if (!animate)
            Press('a');
        ASSERT_EQ(animate, demo.settings.animate);
        // Esc ends the loop after it has had time to render.
        EXPECT_EQ(0, RunMainLoopWithEscapeAfter(300));
        if (animate) {
            EXPECT_GT(demo.frameCount, 0);
            EXPECT_EQ(kBenchSettleFirst, demo.benchState)
                << "started, settling on a clock that stands still";
        } else {
            EXPECT_EQ(0, demo.frameCount);
            EXPECT_EQ(kBenchStart, demo.benchState);
        }
    }
}

std::string GlString(GLenum name)
{
    // glGetString returns null on an error, and building a std::string from null is undefined,
    // hence the substitute text.
    const char* text = (const char*)glGetString(name);
    return text ? text : "(none)";
}

TEST_F(BenchmarkTest, ResultsAreWrittenToStandardOutputWhenThereIsOne)
{
    UseFakeClock(kStartTick);
    CreateWindowOfClientSize(200, 120);
    std::string shortRun, longRun, withoutOutput;
    {
        StandardOutputCapture output;
        ASSERT_TRUE(output.Ok());
        // Nothing reads the pipe until a run is over, as with a parent that
        // collects the output at the end: writing must not wait for a reader.
        Press('b');
        RunToResults(TenMs);
        shortRun = output.Drain();
        Press('B');
        RunToResults(PhaseFrameMs);
        longRun = output.Drain();

        // Without a standard output the results only go to the screen.
        output.Remove();
        Press('b');
        RunToResults(TenMs);
        withoutOutput = output.Drain();
    }

    // Each run's lines follow one line that says what produced them.
#ifdef _WIN32
    const std::string kBuildName = sizeof(void*) == 8 ? "win64" : "win32";
#else
    const std::string kBuildName = "linux";
#endif
    std::string swap = SwapIntervalAsTheGlSaysIt();
    std::string header = std::string("# renderer: ") + GlString(GL_RENDERER) +
                         " | vendor: " + GlString(GL_VENDOR) + " | version: " +
                         GlString(GL_VERSION) + " | client: 200x120 | spheres: 20 | build: " +
                         kBuildName + " | quarble: " + QUARBLE_VERSION_TEXT +
                         " | commit: " + kQuarbleCommit + " | build type: " +
                         kQuarbleBuildType + " | heap: " + ShellHeapBehaviour() +
                         " | swap interval: " + swap + "\n";
    EXPECT_NE(std::string::npos, header.find("llvmpipe")) << header;
    // The result lines come first and as they always were; what follows
    // (the frame record) is all comment lines that readers of them skip.
    std::string shortLines = header + "12.1 Quarble Marks (M Tri/Sec)\n";
    std::string longLines = header +
                            "Quarble Marks (M Tri/Sec)\n"
                            "12.1 Display List (TriStrips)\n"
                            "15.1 Vertex Array (Triangles)\n"
                            "6.05 SphereMap DL (TriStrips) 4 Lights\n";
    EXPECT_EQ(shortLines, shortRun.substr(0, shortLines.size()));
    EXPECT_EQ(longLines, longRun.substr(0, longLines.size()));
    for (const std::string* rest : {&shortRun, &longRun}) {
        size_t start = rest == &shortRun ? shortLines.size() : longLines.size();
        EXPECT_LT(start, rest->size()) << "no frame record after the results";
        for (size_t at = start; at < rest->size(); at = rest->find('\n', at) + 1)
            EXPECT_EQ('#', (*rest)[at]) << rest->substr(at, 60);
    }
    EXPECT_EQ("", withoutOutput) << "nothing reached the pipe without a standard output";
    EXPECT_EQ("12.1 Quarble Marks (M Tri/Sec)", Caption());
}

// ---------------------------------------------------------------- The table of phases

// Each run's phases written out by hand from the benchmark's description:
// states, frames, result line, names, captions, and what each one sets.
TEST(BenchPhases, TheTableHoldsEachRunsPhasesAsDescribed)
{
    // Marks a setting that a phase leaves as it found it. The arrays phase sets only the arrays,
    // so its one light and missing texture come from the display-list phase before it; reordering
    // the phases would change what is measured.
    const int keep = kKeepSetting;
    const struct {
        int kind, setUp, settle, measure, frames, resultLine;
        const char* name;
        const char* caption;
        const char* result;
        int arrays, immediate, lights, texture;
    } expected[] = {
        {1, 1, 2, 3, 500, 0, "Quarble Marks (M Tri/Sec)", "Counting ...",
         "%.3g Quarble Marks (M Tri/Sec)", keep, keep, keep, keep},
        {3, 1, 2, 3, 500, 1, "Display List (TriStrips)", "DL TriStrips ...",
         "%.3g Display List (TriStrips)", 0, 0, 1, 0},
        {3, 11, 12, 13, 500, 2, "Vertex Array (Triangles)", "VA Triangles ...",
         "%.3g Vertex Array (Triangles)", 1, keep, keep, keep},
        {3, 21, 22, 23, 250, 3, "SphereMap DL (TriStrips) 4 Lights", "DL SphereMap 4 Lights ...",
         "%.3g SphereMap DL (TriStrips) 4 Lights", 0, keep, 4, 2},
    };
    // Must stop the test on a mismatch, because the loop indexes the table of four above by this
    // count.
    ASSERT_EQ(4, kBenchPhaseCount);
    for (int i = 0; i < kBenchPhaseCount; ++i) {
        SCOPED_TRACE(expected[i].name);
        const BenchPhase& phase = kBenchPhases[i];
        EXPECT_EQ(expected[i].kind, phase.kind);
        EXPECT_EQ(expected[i].setUp, phase.setUpState);
        EXPECT_EQ(expected[i].settle, phase.settleState);
        EXPECT_EQ(expected[i].measure, phase.measureState);
        EXPECT_EQ(expected[i].frames, phase.frames);
        EXPECT_EQ(expected[i].resultLine, phase.resultLine);
        EXPECT_STREQ(expected[i].name, phase.name);
        EXPECT_STREQ(expected[i].caption, phase.caption);
        EXPECT_STREQ(expected[i].result, phase.resultText);
        EXPECT_EQ(expected[i].arrays, phase.useVertexArrays);
        EXPECT_EQ(expected[i].immediate, phase.immediateMode);
        EXPECT_EQ(expected[i].lights, phase.lightCount);
        EXPECT_EQ(expected[i].texture, phase.textureMode);
    }
    EXPECT_STREQ("Quarble Marks (M Tri/Sec)", kLongRunHeading);

    // A run's phases follow one another in the table, first to last.
    EXPECT_EQ(1, PhaseCountOf(kBenchShort));
    EXPECT_EQ(3, PhaseCountOf(kBenchLong));
    // Compares addresses, so PhaseOfRun has to return the table's own entry and not a copy. The
    // index counts within the run: the long run's phase 2 is entry 3 of the table.
    EXPECT_EQ(&kBenchPhases[0], &PhaseOfRun(kBenchShort, 0));
    EXPECT_EQ(&kBenchPhases[3], &PhaseOfRun(kBenchLong, 2));
    // The frame record holds the longest run's every frame, no more.
    EXPECT_EQ(3, kRecordPhaseCount);
    // 500 is the largest frame count in the table and 3 the long run's number of phases, so a
    // longer phase or a fourth one in a run changes these expectations.
    EXPECT_EQ(500, kRecordFrameCapacity);
}

// The numbers behind the names, which results, scripts and older tests know.
TEST(BenchPhases, StatesKindsAndOverlayModesKeepTheirNumbers)
{
    // The gaps between the numbers are part of what is fixed; PhaseFrameMs above depends on their
    // rising order.
    const struct {
        int named, number;
    } values[] = {
        {kBenchIdle, 0},           {kBenchStart, 1},           {kBenchSettleFirst, 2},
        {kBenchMeasureFirst, 3},   {kBenchSetUpArrays, 11},    {kBenchSettleArrays, 12},
        {kBenchMeasureArrays, 13}, {kBenchSetUpSphereMap, 21}, {kBenchSettleSphereMap, 22},
        {kBenchMeasureSphereMap, 23}, {kBenchShowingResults, 98}, {kBenchLeave, 99},
        {kBenchShort, 1},          {kBenchLong, 3},            {kOverlayNone, 0},
        {kOverlayFrameRate, 1},    {kOverlayTriangleRate, 2},  {kOverlayShortResult, 3},
        {kOverlayLongResults, 5},
    };
    for (const auto& v : values)
        EXPECT_EQ(v.number, v.named);
}

// ---------------------------------------------------------------- The program itself

// Whether text is a positive number as "%.3g" writes it, then suffix.
bool IsFigureThen(const std::string& text, const std::string& suffix)
{
    // strtod by itself would accept leading blanks, a sign, or words such as inf and nan.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    double value = strtod(text.c_str(), &end);
    // Cuts out exactly the characters strtod consumed and compares them with the value printed
    // again. 12.34 comes back as 12.3 and is refused, while 6.05e+04 comes back unchanged.
    std::string number(text.c_str(), (const char*)end);
    char formatted[32];
    snprintf(formatted, sizeof formatted, "%.3g", value);
    // The suffix must equal the whole remaining text, so neither a missing part nor anything after
    // it passes.
    return std::isfinite(value) && value > 0 && number == formatted && suffix == end;
}

TEST(FigureFormat, AcceptsOnlyAThreeDigitFigureBeforeTheText)
{
    const std::string suffix = " Quarble Marks (M Tri/Sec)";
    EXPECT_TRUE(IsFigureThen("12.3" + suffix, suffix));
    EXPECT_TRUE(IsFigureThen("6.05e+04" + suffix, suffix));
    EXPECT_TRUE(IsFigureThen("0.5" + suffix, suffix));
    EXPECT_FALSE(IsFigureThen("12.34" + suffix, suffix));
    EXPECT_FALSE(IsFigureThen("inf" + suffix, suffix));
    EXPECT_FALSE(IsFigureThen("Counting ...", suffix));
    EXPECT_FALSE(IsFigureThen("12.3 Quarble Marks", suffix));
    // Zero survives being printed again, so only the test for a positive value refuses it.
    EXPECT_FALSE(IsFigureThen("0" + suffix, suffix));
}

// Whether line is the run header: the eleven named fields in order, each filled.
bool IsRunHeader(const std::string& line)
{
    static const char* const names[] = {"renderer", "vendor",  "version", "client",
                                        "spheres",  "build",   "quarble", "commit",
                                        "build type", "heap", "swap interval"};
    if (line.compare(0, 2, "# ") != 0)
        return false;
    std::string rest = line.substr(2) + " | ";
    for (const char* name : names) {
        std::string prefix = std::string(name) + ": ";
        size_t end = rest.find(" | ");
        if (rest.compare(0, prefix.size(), prefix) != 0 || end <= prefix.size())
            return false;
        rest = rest.substr(end + 3);
    }
    return rest.empty();
}

TEST(FigureFormat, RunHeaderHasElevenFilledFieldsInOrder)
{
    const std::string tail =
        " | quarble: 1.2.0 | commit: 0f162a9 | build type: Release | heap: pinned"
        " | swap interval: 0";
    EXPECT_TRUE(IsRunHeader("# renderer: r | vendor: v | version: 1 | client: 2x3 | "
                            "spheres: 20 | build: win64" + tail));
    EXPECT_FALSE(IsRunHeader("# renderer:  | vendor: v | version: 1 | client: 2x3 | "
                             "spheres: 20 | build: win64" + tail));
    EXPECT_FALSE(IsRunHeader("# vendor: v | renderer: r | version: 1 | client: 2x3 | "
                             "spheres: 20 | build: win64" + tail));
    EXPECT_FALSE(IsRunHeader("# renderer: r | vendor: v | version: 1 | client: 2x3 | "
                             "spheres: 20 | build: win64"));
    EXPECT_FALSE(IsRunHeader("# renderer: r | vendor: v | version: 1 | client: 2x3 | "
                             "spheres: 20 | build: win64 | quarble: 1.2.0 | commit: x | "
                             "build type:  | heap: pinned | swap interval: 0"));
    EXPECT_FALSE(IsRunHeader("# renderer: r | vendor: v | version: 1 | client: 2x3 | "
                             "spheres: 20 | build: win64 | quarble: 1.2.0 | commit: x | "
                             "build type: Release | heap: pinned"));
    EXPECT_FALSE(IsRunHeader("Quarble Marks (M Tri/Sec)"));
}

// The real program run from here, with the window system's own process
// and pipe calls.
#ifdef _WIN32

// Waits for the real program stretch by QUARBLE_WAIT_SCALE (a whole number,
// 1 when unset): an emulated machine runs it many times slower.
DWORD Scaled(DWORD ms)
{
    const char* text = getenv("QUARBLE_WAIT_SCALE");
    // atoi gives 0 for text that is no number, and whatever is not above 1 leaves the wait as it
    // is. A value of 4 turns 30000 ms into 120000.
    int scale = text ? atoi(text) : 1;
    return scale > 1 ? ms * (DWORD)scale : ms;
}

// The built program sits one folder above the test programs.
std::string ProgramPath()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string text = path;
    // Starts from the test's own path, so the current directory does not matter:
    // C:\out\tests\t.exe leads to C:\out\tests\..\quarble.exe.
    return text.substr(0, text.find_last_of("\\/")) + "\\..\\quarble.exe";
}

// The real program, run with its standard output on a pipe.
class ProgramRun {
public:
    // A constructor cannot use the ASSERT macros, so a failure is kept as text and callers check
    // Error() before anything else. The early return leaves all handles null, which the destructor
    // allows for.
    explicit ProgramRun(const std::string& switches)
    {
        std::string program = ProgramPath();
        if (GetFileAttributesA(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
            error_ = program + " is missing: build the target quarble";
            return;
        }
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE write = nullptr;
        // The tests read the pipe only once the program has ended, so its buffer has to take the
        // whole output meanwhile; 64 KiB are asked for.
        CreatePipe(&output_, &write, &inherit, 1 << 16);
        // The security attributes make both ends inheritable. The read end is taken back so that
        // the child receives only the end it writes to.
        SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write;
        std::string commandLine = "\"" + program + "\" " + switches;
        // CreateProcessA takes a writable buffer for the command line, terminated by a null.
        std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
        mutableLine.push_back('\0');
        if (!CreateProcessA(program.c_str(), mutableLine.data(), nullptr, nullptr, TRUE, 0,
                            nullptr, nullptr, &startup, &process_))
            error_ = "could not start " + program;
        // With a write handle still open on this side, the pipe would not report its end after the
        // program has exited.
        CloseHandle(write);
    }

    ~ProgramRun()
    {
        if (process_.hProcess) {
            // A wait of 0 only asks whether the program has ended. One still running, as after a
            // failed assertion, is terminated so that it does not outlive the test.
            if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0)
                TerminateProcess(process_.hProcess, 1);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        if (output_)
            CloseHandle(output_);
    }

    const std::string& Error() const { return error_; }

    // Needs a window found by WaitForWindow: with a null handle PostMessageA posts to the calling
    // thread's own queue. The cast keeps characters above 127 from becoming negative.
    void Post(char key) { PostMessageA(window_, WM_CHAR, (unsigned char)key, 0); }

    HWND WaitForWindow()
    {
        for (DWORD waited = 0; waited < Scaled(30000); waited += 50) {
            // Shown: a window is listed from its creation, before its
            // title is set, and the program shows it only once it has one.
            HWND found = FindShownWindow(process_.dwProcessId, "Quarble", nullptr);
            // Stores the window as well as returning it, since Post, WaitForCaption and Quit all
            // use the stored handle.
            if (found)
                return window_ = found;
            Sleep(50);
        }
        return nullptr;
    }

    // Polls the caption until accept says it is the final one; records
    // every caption seen on the way.
    std::string WaitForCaption(bool (*accept)(const std::string&), DWORD timeoutMs)
    {
        std::string caption;
        for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
            char text[128] = "";
            GetWindowTextA(window_, text, sizeof text);
            caption = text;
            // Recorded only on a change. Looking every 50 ms is enough for the progress captions,
            // because each phase settles for more than a second under its own.
            if (seen.empty() || seen.back() != caption)
                seen.push_back(caption);
            if (accept(caption))
                break;
            Sleep(50);
        }
        // After a timeout this is the last caption read, so callers must test it again.
        return caption;
    }

    // Sends Esc and returns the exit code, or -1 when the program does not end.
    int Quit()
    {
        PostMessageA(window_, WM_CHAR, 0x1B, 0);
        if (WaitForSingleObject(process_.hProcess, Scaled(30000)) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 1;
        GetExitCodeProcess(process_.hProcess, &code);
        return (int)code;
    }

    // Called after Quit, when the program has exited and written all it will write.
    std::string Output() { return DrainPipe(output_); }

    std::vector<std::string> seen;

private:
    std::string error_;
    HANDLE output_ = nullptr;
    PROCESS_INFORMATION process_ = {};
    HWND window_ = nullptr;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // The added mark keeps a last line without a newline from equalling an expected result. Empty
    // text gives no lines at all.
    if (start < text.size())
        lines.push_back(text.substr(start) + " (unterminated)");
    return lines;
}

// Begins with the space after the figure, because IsFigureThen compares everything that follows
// the number.
const char kScoreText[] = " Quarble Marks (M Tri/Sec)";
const char kSphereMapText[] = " SphereMap DL (TriStrips) 4 Lights";

// Gives the matcher the one-argument form that WaitForCaption takes; progress captions fail it
// because they do not begin with a digit.
bool IsScore(const std::string& caption)
{
    return IsFigureThen(caption, kScoreText);
}

bool IsSphereMapFigure(const std::string& caption)
{
    return IsFigureThen(caption, kSphereMapText);
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  \"" + line + "\"";
    return text;
}

// The first count lines of a run's output: its header and results. What
// follows must be the frame record, all of it comment lines.
std::vector<std::string> ResultPart(const std::vector<std::string>& lines, size_t count)
{
    EXPECT_LT(count, lines.size()) << "no frame record after the results";
    for (size_t i = count; i < lines.size(); ++i)
        EXPECT_EQ("#", lines[i].substr(0, 1)) << lines[i];
    // The smaller of the two counts keeps the range inside a short output; callers then check the
    // size before indexing.
    return std::vector<std::string>(lines.begin(), lines.begin() + std::min(count, lines.size()));
}

// The captions after the title, in order, each once.
std::vector<std::string> Progress(const std::vector<std::string>& seen)
{
    // The title is left out because polling may or may not catch it before the benchmark sets its
    // first caption.
    std::vector<std::string> progress;
    for (const std::string& caption : seen)
        if (caption != "Dravik's Quarble Application")
            progress.push_back(caption);
    return progress;
}

TEST(Program, ShortSwitchEndsWithTheScoreInTheCaptionAndOnStandardOutput)
{
    ProgramRun run("-b");
    ASSERT_EQ("", run.Error());
    ASSERT_NE(nullptr, run.WaitForWindow());
    run.Post('1');  // one sphere a frame keeps the timed frames short
    // Waits for the score itself, so the program is told to quit only after the run has finished.
    std::string caption = run.WaitForCaption(IsScore, Scaled(90000));
    EXPECT_TRUE(IsScore(caption)) << "captions seen:" << Joined(run.seen);
    EXPECT_EQ(0, run.Quit());
    std::vector<std::string> progress = Progress(run.seen);
    ASSERT_EQ(2u, progress.size()) << Joined(run.seen);
    EXPECT_EQ("Counting ...", progress[0]);
    // Two lines: the run header and the score, which must be the very text shown in the caption.
    std::vector<std::string> lines = ResultPart(Lines(run.Output()), 2);
    ASSERT_EQ(2u, lines.size()) << Joined(lines);
    EXPECT_TRUE(IsRunHeader(lines[0])) << lines[0];
    EXPECT_EQ(caption, lines[1]);
}

TEST(Program, LongSwitchEndsWithThreeFiguresInTheCaptionAndOnStandardOutput)
{
    ProgramRun run("-B");
    ASSERT_EQ("", run.Error());
    ASSERT_NE(nullptr, run.WaitForWindow());
    run.Post('1');
    // Only the last phase's figure is accepted, so the wait lasts through all three phases.
    std::string caption = run.WaitForCaption(IsSphereMapFigure, Scaled(100000));
    EXPECT_TRUE(IsSphereMapFigure(caption)) << "captions seen:" << Joined(run.seen);
    EXPECT_EQ(0, run.Quit());
    std::vector<std::string> expected = {"DL TriStrips ...", "VA Triangles ...",
                                         "DL SphereMap 4 Lights ...", caption};
    EXPECT_EQ(expected, Progress(run.seen)) << Joined(run.seen);
    // Five lines: the header, the heading and the three figures, of which only the last also
    // appears as a caption.
    std::vector<std::string> lines = ResultPart(Lines(run.Output()), 5);
    ASSERT_EQ(5u, lines.size()) << Joined(lines);
    EXPECT_TRUE(IsRunHeader(lines[0])) << lines[0];
    EXPECT_EQ("Quarble Marks (M Tri/Sec)", lines[1]);
    EXPECT_TRUE(IsFigureThen(lines[2], " Display List (TriStrips)")) << lines[2];
    EXPECT_TRUE(IsFigureThen(lines[3], " Vertex Array (Triangles)")) << lines[3];
    EXPECT_EQ(caption, lines[4]);
}

// The version Windows shows in the program file's properties, read back
// from the built file by the system's own version calls.
TEST(Program, VersionResourceCarriesTheBuildsVersion)
{
    std::string program = ProgramPath();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
    ASSERT_NE(0u, size) << program << " has no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block is returned as a pointer into info, as are the strings below, so the buffer
    // has to stay alive and unchanged while they are read.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", (void**)&fixed, &length));
    const DWORD major = QUARBLE_VERSION_MAJOR, minor = QUARBLE_VERSION_MINOR,
                patch = QUARBLE_VERSION_PATCH;
    // The version is packed as two 16-bit halves: 1.2.0 would be 0x00010002 here and 0 in the low
    // part, where the patch takes the upper half and the lower half must be 0.
    EXPECT_EQ((major << 16) | minor, fixed->dwFileVersionMS);
    EXPECT_EQ(patch << 16, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
    EXPECT_EQ((DWORD)VFT_APP, fixed->dwFileType);

    struct Field {
        const char* name;
        std::string expected;
    };
    const Field fields[] = {
        {"FileVersion", QUARBLE_VERSION_TEXT},
        {"ProductVersion", QUARBLE_VERSION_TEXT},
        {"ProductName", "Quarble"},
        {"FileDescription", "Quarble OpenGL throughput demonstration and benchmark"},
        {"OriginalFilename", "quarble.exe"},
    };
    for (const Field& field : fields) {
        // The key names the string table by language and code page in hexadecimal: 0409 is US
        // English, 04B0 is 1200, Unicode. A resource compiled under another pair would not be
        // found.
        std::string path = std::string("\\StringFileInfo\\040904B0\\") + field.name;
        char* value = nullptr;
        length = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), path.c_str(), (void**)&value, &length))
            << field.name;
        EXPECT_EQ(field.expected, std::string(value)) << field.name;
    }
}

#endif  // _WIN32

}  // namespace
