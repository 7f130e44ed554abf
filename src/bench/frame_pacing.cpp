#include "bench/frame_pacing.h"

namespace {

// Refresh rates of displays in use, from film-rate panels to fast monitors.
const int kRefreshRates[] = {24, 25, 30, 48, 50, 60, 72, 75, 85, 90, 100, 120, 144, 165, 180,
                             240, 360};
const long long kNsPerSecond = 1000000000;
// Too few frames say nothing of their spread.
const int kFewestFrames = 20;

long long Distance(long long a, long long b)
{
    return a > b ? a - b : b - a;
}

}  // namespace

int PacedRefreshRate(const FrameStats& s, long long cpuPerFrameNs)
{
    if (s.frames < kFewestFrames || s.medianNs <= 0)
        return 0;
    if (cpuPerFrameNs >= 0 && cpuPerFrameNs * 2 > s.medianNs)
        return 0;
    if (Distance(s.p10Ns, s.medianNs) * 100 > s.medianNs * 3 ||
        Distance(s.p90Ns, s.medianNs) * 100 > s.medianNs * 3)
        return 0;
    for (int rate : kRefreshRates) {
        long long period = kNsPerSecond / rate;
        if (Distance(s.medianNs, period) * 100 <= period)
            return rate;
    }
    return 0;
}
