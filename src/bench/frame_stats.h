// What a phase's frame times add up to: median, percentiles, the slowest
// frames' rates. Pure arithmetic on numbers already taken.
#ifndef QUARBLE_FRAME_STATS_H
#define QUARBLE_FRAME_STATS_H

// A frame longer than this is a stall, not drawing: said so in the output.
const long long kStallNs = 1000000000LL;

struct FrameStats {
    int frames = 0;              // durations counted
    long long medianNs = 0;      // middle duration (mean of the two middle ones for even counts)
    long long p10Ns = 0;         // nearest-rank 10th percentile
    long long p90Ns = 0;         // nearest-rank 90th percentile
    long long p99Ns = 0;         // nearest-rank 99th percentile
    long long maxNs = 0;         // slowest frame
    long long totalNs = 0;       // all frames together
    double low1Fps = 0.0;        // frames per second over the slowest 1 %; 0: not measurable
    double low01Fps = 0.0;       // the same over the slowest 0.1 %
    int zeroFrames = 0;          // frames that took no time on the clock
    int stallFrames = 0;         // frames longer than kStallNs
};

// Durations of frames from frames + 1 stamps; a step back counts as 0 and
// is counted in *backward.
void FrameDurations(const long long* stampNs, int frames, long long* durationNs, int* backward);

// Statistics of count durations; sorted gets them in ascending order.
void ComputeFrameStats(const long long* durationNs, int count, long long* sorted,
                       FrameStats* stats);

// The nearest-rank percentile (perMille of 1000) of count ascending values:
// the smallest value at least that share of values do not exceed.
long long NearestRank(const long long* sorted, int count, int perMille);

// Frames per second over the slowest perMille of 1000 frames, at least one:
// their number over their summed time. 0 when they took no time at all.
double SlowestShareFps(const long long* sorted, int count, int perMille);

// Frames per second of one frame time; 0 for no time.
double RateOfFrameNs(long long ns);

#endif
