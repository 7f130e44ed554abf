/*
 * Checks PacedRefreshRate with hand-made percentiles, so no window or GL is needed. A rate is
 * expected only when the median lies near a display period, the 10th and 90th percentiles stay
 * close to it and the CPU, where known, is busy for less than half the frame. Every row of the
 * table runs as a test of its own.
 */
#include <gtest/gtest.h>

#include "bench/frame_pacing.h"

namespace {

// Figures worked out by hand: a 60 Hz period is 16,666,667 ns, 59.94 Hz's
// (NTSC-derived panels) 16,683,350 ns, 144 Hz's 6,944,444 ns.
struct PacingCase {
    const char* name;
    int frames;
    long long p10Ns, medianNs, p90Ns;
    long long cpuPerFrameNs;  // -1: unknown
    // 0 when no rate may be named.
    int expectedHz;
};

// Rows come in pairs around a limit: half of 16,666,667 ns is 8,333,333, so 8,000,000 of CPU still
// names 60 and 8,400,000 names nothing. A p90 of 17,300,000 is 3.8 % over its median.
const PacingCase kPacingCases[] = {
    {"60 Hz, CPU idle", 500, 16600000, 16666667, 16700000, 150000, 60},
    {"59.94 Hz counts as 60", 500, 16650000, 16683350, 16720000, 150000, 60},
    {"144 Hz", 500, 6930000, 6944444, 6960000, 300000, 144},
    {"interval 2 at 60 Hz reads as 30", 500, 33300000, 33333333, 33360000, 150000, 30},
    {"CPU unknown: the spread decides", 500, 16600000, 16666667, 16700000, -1, 60},
    {"a GL busy the whole frame", 500, 16600000, 16666667, 16700000, 15000000, 0},
    {"CPU just under half the frame", 500, 16600000, 16666667, 16700000, 8000000, 60},
    {"CPU just over half the frame", 500, 16600000, 16666667, 16700000, 8400000, 0},
    {"wide spread about 60 Hz", 500, 12000000, 16666667, 16700000, 150000, 0},
    {"slow tail beyond 3 %", 500, 16600000, 16666667, 17300000, 150000, 0},
    {"no display rate near 15 ms", 500, 14950000, 15000000, 15050000, 150000, 0},
    {"1.2 % off 60 Hz", 500, 16840000, 16866667, 16890000, 150000, 0},
    {"too few frames", 10, 16600000, 16666667, 16700000, 150000, 0},
    {"no time at all", 500, 0, 0, 0, 0, 0},
    {"a software GL's spread", 500, 5200000, 5953000, 6964000, 9990000, 0},
};

class PacingTest : public ::testing::TestWithParam<PacingCase> {};

TEST_P(PacingTest, NamesTheRefreshOnlyWhenTheFramesKeptToIt)
{
    const PacingCase& c = GetParam();
    FrameStats stats;
    stats.frames = c.frames;
    stats.p10Ns = c.p10Ns;
    stats.medianNs = c.medianNs;
    stats.p90Ns = c.p90Ns;
    EXPECT_EQ(c.expectedHz, PacedRefreshRate(stats, c.cpuPerFrameNs));
}

INSTANTIATE_TEST_SUITE_P(Cases, PacingTest, ::testing::ValuesIn(kPacingCases),
                         [](const ::testing::TestParamInfo<PacingCase>& info) {
                             // googletest takes only letters, digits and underscores here, and
                             // names must stay distinct after the replacement: "1.2 % off 60 Hz"
                             // becomes "1_2___off_60_Hz".
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

}  // namespace
