// The frame record: every timed frame of the benchmark on the fine clock,
// what its statistics are, and the lines written after a run or a cut.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/benchmark.h"
#include "bench/frame_advance.h"
#include "bench/frame_stats.h"
#include "render/renderer_info.h"
#include "state/demo_state.h"
#include "state/tick_source.h"
#include "support/gl_fixture.h"
#ifndef _WIN32
#include "support/allocation_wrappers.h"
#endif

namespace {

const long long kMs = 1000000LL;

// ---------------------------------------------------------------- Statistics

struct StatsCase {
    const char* name;
    std::vector<long long> durationsMs;  // listed frames
    int fillCount;                       // then this many frames of fillMs
    long long fillMs;
    long long medianUs, p90Us, p99Us, maxUs;
    double low1Fps, low01Fps;
    int zeroFrames, stallFrames;
};

TEST(FrameStats, MedianPercentilesAndSlowestShares)
{
    const StatsCase cases[] = {
        {"one frame", {10}, 0, 0, 10000, 10000, 10000, 10000, 100.0, 100.0, 0, 0},
        // Four frames: the median is halfway between the middle two, a
        // percentile is the nearest rank, the slowest 1 % is one frame.
        {"even count", {4, 1, 3, 2}, 0, 0, 2500, 4000, 4000, 4000, 250.0, 250.0, 0, 0},
        // 500 frames: 1 % is 5 frames, 0.1 % one; the 99th percentile is
        // the 495th frame, still a quick one.
        {"500 with 5 slow", {20, 20, 20, 20, 50}, 495, 10, 10000, 10000, 10000, 50000,
         5 * 1000.0 / 130, 20.0, 0, 0},
        // 250 frames: 1 % is 2.5 frames, rounded up to 3.
        {"250 with 3 slow", {40, 40, 40}, 247, 10, 10000, 10000, 40000, 40000, 25.0, 25.0, 0, 0},
        {"no time at all", {}, 500, 0, 0, 0, 0, 0, 0.0, 0.0, 500, 0},
        {"a stall", {2000}, 99, 10, 10000, 10000, 10000, 2000000, 0.5, 0.5, 0, 1},
    };
    for (const StatsCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<long long> durations;
        for (long long ms : c.durationsMs)
            durations.push_back(ms * kMs);
        for (int i = 0; i < c.fillCount; ++i)
            durations.push_back(c.fillMs * kMs);
        std::vector<long long> sorted(durations.size());
        FrameStats stats;
        ComputeFrameStats(durations.data(), (int)durations.size(), sorted.data(), &stats);
        EXPECT_EQ((int)durations.size(), stats.frames);
        EXPECT_EQ(c.medianUs, stats.medianNs / 1000);
        EXPECT_EQ(c.p90Us, stats.p90Ns / 1000);
        EXPECT_EQ(c.p99Us, stats.p99Ns / 1000);
        EXPECT_EQ(c.maxUs, stats.maxNs / 1000);
        EXPECT_NEAR(c.low1Fps, stats.low1Fps, 1e-9);
        EXPECT_NEAR(c.low01Fps, stats.low01Fps, 1e-9);
        EXPECT_EQ(c.zeroFrames, stats.zeroFrames);
        EXPECT_EQ(c.stallFrames, stats.stallFrames);
    }
}

TEST(FrameStats, AClockThatGoesBackGivesNoNegativeFrame)
{
    const long long stamps[] = {0, 10 * kMs, 5 * kMs, 20 * kMs};
    long long durations[3];
    int backward = -1;
    FrameDurations(stamps, 3, durations, &backward);
    EXPECT_EQ(1, backward);
    EXPECT_EQ(10 * kMs, durations[0]);
    EXPECT_EQ(0, durations[1]);
    EXPECT_EQ(15 * kMs, durations[2]);
}

TEST(FrameStats, NoFramesGiveNothingToDivide)
{
    FrameStats stats;
    ComputeFrameStats(nullptr, 0, nullptr, &stats);
    EXPECT_EQ(0, stats.frames);
    EXPECT_EQ(0.0, stats.low1Fps);
    EXPECT_EQ(0.0, RateOfFrameNs(0));
    EXPECT_EQ(0, NearestRank(nullptr, 0, 500));
}

TEST(SoftwareRenderer, KnownNamesAndOthers)
{
    const struct {
        const char* renderer;
        const char* expected;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "llvmpipe"},
        {"softpipe", "softpipe"},
        {"Mesa X11 (swrast)", "swrast"},
        {"Software Rasterizer", "swrast"},
        {"GDI Generic", "GDI Generic"},
        {"zink (LLVMPIPE (LLVM 15.0.6, 256 bits))", "llvmpipe"},
        {"D3D12 (Microsoft Basic Render Driver)", "Basic Render Driver"},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const char* name = SoftwareRendererName(c.renderer);
        if (c.expected)
            EXPECT_STREQ(c.expected, name) << c.renderer;
        else
            EXPECT_EQ(nullptr, name) << (c.renderer ? c.renderer : "(null)");
    }
}

TEST(RendererNames, TheNullDriverIsNamedOnlyByItsOwnWord)
{
    const struct {
        const char* renderer;
        const char* expected;
    } cases[] = {
        {"NOOP", "NOOP"},
        {"NOOP (something)", "NOOP"},
        {"NOOPS", nullptr},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", nullptr},
        {"noop", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const char* name = NullRendererName(c.renderer);
        if (c.expected)
            EXPECT_STREQ(c.expected, name) << c.renderer;
        else
            EXPECT_EQ(nullptr, name) << (c.renderer ? c.renderer : "(null)");
    }
}

// ---------------------------------------------------------------- The benchmark's record

using FrameRecordTest = MainWindowTest;

const Tick kStartTick = 70000;

// Room for a whole long run's record unread: the program does not wait for
// a reader, so a smaller pipe would lose the end.
const unsigned kRecordPipeBytes = 1u << 20;

// The fine clock and the CPU times the tests move: user time runs at 8/10
// and system time at 1/10 of the fine clock.
long long fineNow = 0;
long long FineNow()
{
    return fineNow;
}
int CpuNow(long long* userUs, long long* systemUs)
{
    *userUs = fineNow / 1000 * 8 / 10;
    *systemUs = fineNow / 1000 / 10;
    return 1;
}

struct FakeTimes {
    FakeTimes()
    {
        fineNow = 5 * 1000 * kMs;
        UseFakeClock(kStartTick);
        SetFineClockSource(&FineNow);
        SetCpuTimesSource(&CpuNow);
    }
    ~FakeTimes()
    {
        SetFineClockSource(nullptr);
        SetCpuTimesSource(nullptr);
    }
};

// One frame: the tick moves tickMs, the fine clock fineNs.
void Frame(Tick tickMs, long long fineNs)
{
    FakeClock::now += tickMs;
    fineNow += fineNs;
    AdvanceFrame();
}

// Runs frames 10 ms apart on the tick until the run settles into its next
// measuring state.
void SettleToMeasure()
{
    for (int i = 0; i < 200 && demo.benchState != kBenchMeasureFirst &&
                    demo.benchState != kBenchMeasureArrays &&
                    demo.benchState != kBenchMeasureSphereMap;
         ++i)
        Frame(10, 10 * kMs);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : Lines(text)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    }
    return found;
}

// The frame times of a phase's lines, in order.
std::vector<long> FrameTimes(const std::string& text, const std::string& phase)
{
    std::vector<long> times;
    for (const std::string& line : LinesStarting(text, "# frame times us | phase: " + phase + " |")) {
        std::string numbers = line.substr(line.rfind('|') + 1);
        std::istringstream in(numbers);
        for (long t; in >> t;)
            times.push_back(t);
    }
    return times;
}

TEST_F(FrameRecordTest, AShortRunWritesItsDistributionAfterTheResult)
{
    FakeTimes times;
    CreateWindowOfClientSize(200, 120);
    std::string text;
    int settled = 0;
    {
        // Checked once the output is back: a failure's message goes there too.
        StandardOutputCapture output(kRecordPipeBytes);
        Press('b');
        SettleToMeasure();
        settled = demo.benchState;
        // Every 100th frame takes 30 ms on the fine clock; the tick sees
        // 10 ms for each, as a coarse clock would.
        for (int i = 1; i <= 500; ++i)
            Frame(10, (i % 100 == 0 ? 30 : 10) * kMs);
        text = output.Drain();
    }
    ASSERT_EQ(3, settled);
    ASSERT_EQ(kBenchShowingResults, demo.benchState);
    std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("12.1 Quarble Marks (M Tri/Sec)", lines[1]) << "the score comes first";
    std::vector<std::string> summary = LinesStarting(text, "# frames |");
    ASSERT_EQ(1u, summary.size()) << text;
    EXPECT_EQ("# frames | phase: Quarble Marks (M Tri/Sec) | frames: 500 | median: 10.000 ms"
              " | median frame: 12.1 M Tri/Sec | median rate: 100 fps | p90: 10.000 ms"
              " | p99: 10.000 ms | max: 30.000 ms | 1% low: 33.33 fps | 0.1% low: 33.33 fps"
              " | cpu per frame: user 8.160 ms, system 1.020 ms",
              summary[0]);
    EXPECT_TRUE(LinesStarting(text, "# frame notes").empty()) << text;
    std::vector<long> frames = FrameTimes(text, "Quarble Marks (M Tri/Sec)");
    ASSERT_EQ(500u, frames.size());
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ((i + 1) % 100 == 0 ? 30000 : 10000, frames[i]) << "frame " << i + 1;
    EXPECT_EQ(5u, LinesStarting(text, "# frame times us |").size());
    // The definition of the slow-frame rates is written with them.
    EXPECT_EQ(1u, LinesStarting(text, "# frame record: every timed frame").size());
    EXPECT_NE(std::string::npos, text.find("slowest 1 % of frames (at least one frame)"));
    size_t softwareLines = SoftwareRendererName(GlText(GL_RENDERER)) ? 1u : 0u;
    EXPECT_EQ(softwareLines, LinesStarting(text, "# software renderer: ").size()) << text;
}

#ifndef _WIN32
// Timing a frame only stores a clock reading: no allocation by the program
// from the settle's end to the frame that ends the phase.
TEST_F(FrameRecordTest, TimedFramesAllocateNothing)
{
    FakeTimes times;
    CreateWindowOfClientSize(200, 120);
    long during = -1;
    int settled = 0;
    {
        StandardOutputCapture output(kRecordPipeBytes);
        Press('b');
        SettleToMeasure();
        settled = demo.benchState;
        long before = AllocatorCallsSoFar();
        for (int i = 1; i < 500; ++i)
            Frame(10, 10 * kMs);
        during = AllocatorCallsSoFar() - before;
        Frame(10, 10 * kMs);
        output.Drain();
    }
    ASSERT_EQ(3, settled);
    EXPECT_EQ(0, during);
    EXPECT_EQ(kBenchShowingResults, demo.benchState);
}
#endif

TEST_F(FrameRecordTest, ALongRunWritesEachPhaseInOrder)
{
    FakeTimes times;
    CreateWindowOfClientSize(200, 120);
    std::string text;
    {
        StandardOutputCapture output(kRecordPipeBytes);
        Press('B');
        const int frames[] = {500, 500, 250};
        const long long frameMs[] = {10, 8, 20};
        for (int p = 0; p < 3; ++p) {
            SettleToMeasure();
            for (int i = 0; i < frames[p]; ++i)
                Frame((Tick)frameMs[p], frameMs[p] * kMs);
        }
        text = output.Drain();
    }
    ASSERT_EQ(kBenchShowingResults, demo.benchState);
    std::vector<std::string> summary = LinesStarting(text, "# frames |");
    ASSERT_EQ(3u, summary.size()) << text;
    const char* const expected[] = {
        "# frames | phase: Display List (TriStrips) | frames: 500 | median: 10.000 ms"
        " | median frame: 12.1 M Tri/Sec | median rate: 100 fps",
        "# frames | phase: Vertex Array (Triangles) | frames: 500 | median: 8.000 ms"
        " | median frame: 15.13 M Tri/Sec | median rate: 125 fps",
        "# frames | phase: SphereMap DL (TriStrips) 4 Lights | frames: 250 | median: 20.000 ms"
        " | median frame: 6.051 M Tri/Sec | median rate: 50 fps",
    };
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(expected[p], summary[p].substr(0, strlen(expected[p])));
    EXPECT_EQ(500u, FrameTimes(text, "Vertex Array (Triangles)").size());
    EXPECT_EQ(250u, FrameTimes(text, "SphereMap DL (TriStrips) 4 Lights").size());
    // Result lines first, all of them before any frame line.
    std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ("6.05 SphereMap DL (TriStrips) 4 Lights", lines[4]);
}

// Frame times that no sound clock gives, and what the lines say of them.
struct FaultCase {
    const char* name;
    long long firstFineMs;  // the first timed frame on the fine clock
    long long otherFineMs;  // every other one
    Tick tickMs;            // every frame on the tick
    const char* note;       // expected in the notes line
    const char* summaryPart;
};

TEST_F(FrameRecordTest, FaultyClocksAreSaidAndNeverDivideByZero)
{
    const FaultCase cases[] = {
        {"clock stands still", 0, 0, 10, "500 frames took no measurable time on the fine clock",
         "median: 0.000 ms | median frame: n/a | median rate: n/a (no measurable time)"},
        {"clock steps back", -5, 10, 10,
         "the fine clock went back over 1 frames: counted as no time", "median: 10.000 ms"},
        {"a stall", 3000, 10, 10, "1 frames took over 1 s: stalls, not drawing", "max: 3000.000 ms"},
        {"clocks disagree", 10, 10, 20, "the fine clock (5000 ms) and the tick (10000 ms) disagree",
         "median: 10.000 ms"},
    };
    CreateWindowOfClientSize(200, 120);
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        int state = 0;
        {
            FakeTimes times;
            StandardOutputCapture output(kRecordPipeBytes);
            Press('b');
            SettleToMeasure();
            for (int i = 1; i <= 500; ++i)
                Frame(c.tickMs, (i == 1 ? c.firstFineMs : c.otherFineMs) * kMs);
            state = demo.benchState;
            text = output.Drain();
            Press(' ');
            Frame(10, 10 * kMs);
        }
        ASSERT_EQ(98, state);
        std::vector<std::string> notes = LinesStarting(text, "# frame notes |");
        ASSERT_EQ(1u, notes.size()) << text;
        EXPECT_NE(std::string::npos, notes[0].find(c.note)) << notes[0];
        std::vector<std::string> summary = LinesStarting(text, "# frames |");
        ASSERT_EQ(1u, summary.size());
        EXPECT_NE(std::string::npos, summary[0].find(c.summaryPart)) << summary[0];
        EXPECT_EQ(std::string::npos, summary[0].find("inf")) << summary[0];
        EXPECT_EQ(std::string::npos, summary[0].find("nan")) << summary[0];
        EXPECT_EQ(std::string::npos, summary[0].find(": -")) << summary[0];
        for (long t : FrameTimes(text, "Quarble Marks (M Tri/Sec)"))
            EXPECT_GE(t, 0);
    }
}

// A run cut short: how far it got, and no distribution as if it were whole.
struct CutCase {
    const char* name;
    char run;           // 'b' or 'B'
    int phase;          // measuring phase reached (0-2) before the cut
    int framesTimed;    // frames of it timed, or -1: cut while settling
    char cutKey;        // ' ', 'b' or 'B'; 0: the program ends
    const char* expected;
};

TEST_F(FrameRecordTest, ACutRunSaysWhatWasCutAndWritesNoDistribution)
{
    const CutCase cases[] = {
        {"space in the short run", 'b', 0, 123, ' ',
         "# cut short | by: the space key | run: short | phase 1 of 1: Quarble Marks (M Tri/Sec)"
         " | timed: 123 of 500 frames | written: no figure and no frame distribution for this run"},
        {"a new run in the long run's second phase", 'B', 1, 10, 'b',
         "# cut short | by: a new run ('b' or 'B') | run: long | phase 2 of 3: Vertex Array"
         " (Triangles) | timed: 10 of 500 frames | written: no figure and no frame distribution"
         " for this run"},
        {"space while the third phase settles", 'B', 2, -1, ' ',
         "# cut short | by: the space key | run: long | phase 3 of 3: SphereMap DL (TriStrips)"
         " 4 Lights | timed: none, settling | written: no figure and no frame distribution for"
         " this run"},
        {"the program ends in the last frame", 'b', 0, 499, 0,
         "# cut short | by: the end of the program (Esc, the menu or a closed window) | run: short"
         " | phase 1 of 1: Quarble Marks (M Tri/Sec) | timed: 499 of 500 frames | written: no"
         " figure and no frame distribution for this run"},
    };
    CreateWindowOfClientSize(200, 120);
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text, afterwards;
        {
            // Checked once the output is back: a failure's message goes there too.
            FakeTimes times;
            StandardOutputCapture output(kRecordPipeBytes);
            Press(c.run);
            Frame(10, 10 * kMs);
            for (int p = 0; p <= c.phase; ++p) {
                bool last = p == c.phase;
                if (last && c.framesTimed < 0)
                    break;
                SettleToMeasure();
                int frames = last ? c.framesTimed : (p == 2 ? 250 : 500);
                for (int i = 0; i < frames; ++i)
                    Frame(10, 10 * kMs);
            }
            if (c.framesTimed < 0) {
                // Into the next phase's settling, a little short of its end.
                for (int i = 0; i < 3; ++i)
                    Frame(10, 10 * kMs);
            }
            if (c.cutKey) {
                Press(c.cutKey);
                Frame(10, 10 * kMs);
            } else {
                EndBenchmarkAtExit();
            }
            text = output.Drain();
            // Left through the space key (the new run too, after a 'b'),
            // nothing is under way that the end of the program could cut.
            Press(' ');
            Frame(10, 10 * kMs);
            output.Drain();
            EndBenchmarkAtExit();
            afterwards = output.Drain();
        }
        std::vector<std::string> cut = LinesStarting(text, "# cut short");
        ASSERT_EQ(1u, cut.size()) << text;
        EXPECT_EQ(c.expected, cut[0]);
        EXPECT_TRUE(LinesStarting(text, "# frames |").empty()) << text;
        EXPECT_TRUE(LinesStarting(text, "# frame times").empty()) << text;
        EXPECT_EQ("", afterwards);
    }
}

}  // namespace
