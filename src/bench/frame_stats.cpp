/*
 * Turns clock stamps into frame durations, and durations into the figures of a FrameStats.
 * ComputeFrameStats sorts a copy in the caller's buffer, and the percentile and slowest-share
 * helpers read that copy, so they need ascending input. Nothing is allocated here, and an empty
 * input gives zeros.
 */
#include "bench/frame_stats.h"

#include <algorithm>

void FrameDurations(const long long* stampNs, int frames, long long* durationNs, int* backward)
{
    *backward = 0;
    for (int i = 0; i < frames; ++i) {
        long long d = stampNs[i + 1] - stampNs[i];
        // Stamps 100, 90, 130 give durations 0 and 40 and one step back, so the sum can exceed
        // last stamp minus first.
        if (d < 0) {
            *backward += 1;
            d = 0;
        }
        durationNs[i] = d;
    }
}

// Shares are given in thousandths.
const long long kPerMille = 1000;

// How many of count values make up perMille of 1000, rounded up, at least one.
static int ShareCount(int count, int perMille)
{
    // Adding 999 before dividing rounds up: 10 per mille of 250 frames is 3499 / 1000 = 3.
    long long n = ((long long)count * perMille + kPerMille - 1) / kPerMille;
    if (n < 1)
        n = 1;
    return n > count ? count : (int)n;
}

long long NearestRank(const long long* sorted, int count, int perMille)
{
    if (count <= 0)
        return 0;
    long long rank = ((long long)count * perMille + kPerMille - 1) / kPerMille;
    if (rank < 1)
        rank = 1;
    // Ranks count from 1: 900 per mille of 15 values is rank 14, at index 13.
    return sorted[rank - 1];
}

double SlowestShareFps(const long long* sorted, int count, int perMille)
{
    if (count <= 0)
        return 0.0;
    int n = ShareCount(count, perMille);
    long long sum = 0;
    for (int i = count - n; i < count; ++i)
        sum += sorted[i];
    return sum > 0 ? n * 1e9 / (double)sum : 0.0;
}

double RateOfFrameNs(long long ns)
{
    return ns > 0 ? 1e9 / (double)ns : 0.0;
}

void ComputeFrameStats(const long long* durationNs, int count, long long* sorted,
                       FrameStats* stats)
{
    *stats = FrameStats();
    stats->frames = count;
    if (count <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        sorted[i] = durationNs[i];
        stats->totalNs += durationNs[i];
        stats->zeroFrames += durationNs[i] == 0;
        stats->stallFrames += durationNs[i] > kStallNs;
    }
    std::sort(sorted, sorted + count);
    stats->medianNs = count % 2 ? sorted[count / 2]
                                : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
    stats->p10Ns = NearestRank(sorted, count, 100);
    stats->p90Ns = NearestRank(sorted, count, 900);
    stats->p99Ns = NearestRank(sorted, count, 990);
    stats->maxNs = sorted[count - 1];
    stats->low1Fps = SlowestShareFps(sorted, count, 10);
    // Up to 1000 frames this share is one frame, so the figure is then the rate of maxNs.
    stats->low01Fps = SlowestShareFps(sorted, count, 1);
}
