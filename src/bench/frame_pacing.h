// Frames held to a display's refresh: a swap that waits for the vertical
// blank makes every frame last one refresh period, whatever the GL could do.
#ifndef QUARBLE_FRAME_PACING_H
#define QUARBLE_FRAME_PACING_H

#include "bench/frame_stats.h"

// The refresh rate in hertz whose period the phase's frames kept to, or 0.
// Paced frames sit close about one period of a display's refresh rate
// (the middle 80 % within 3 % of the median, the median within 1 % of the
// period) while the process's CPU per frame stays under half of it: a GL
// busy for the whole frame is drawing, not waiting. cpuPerFrameNs below 0
// means the system gave no CPU times; the spread alone then decides.
int PacedRefreshRate(const FrameStats& stats, long long cpuPerFrameNs);

#endif
