#include "bench/frame_advance.h"

#include <cstdio>

#include "bench/benchmark.h"
#include "bench/rates.h"
#include "render/scene.h"
#include "render/scene_motion.h"
#include "state/demo_state.h"
#include "state/tick_source.h"

static void StepAnimation()
{
    StepMotion(demo.centerVelocityZ, demo.settings.speed, &demo.centerZ, demo.ringAngle,
               &demo.huePhase);
    demo.centerColor = HueToRgb(demo.huePhase);
    demo.frameCount += 1;
}

static void ExpireStatus()
{
    if (demo.statusUntil != 0 && CurrentTick() >= demo.statusUntil)
        demo.statusUntil = 0;
}

// A sample needs this long on the tick: on a fast GL an interval of frames
// lasts a millisecond or two, and its rate would jump with every step of
// the tick (15.6 ms on Windows) or be infinite. A GL slower than 100 frames
// a second fills each 25-frame interval in that time and is sampled as it
// always was.
const int kShortestSampleMs = 250;

// A sample over less time than that is put off: its frames count towards
// the next one, which divides all of them by the whole time. (After '!' the
// next sample still divides the new interval by the time since the last
// one, and so reads off once.)
static void TakeRateSample()
{
    Tick now = CurrentTick();
    int elapsed = (int)(now - demo.fpsStartTick);
    if (elapsed < kShortestSampleMs) {
        demo.fpsFramesWaiting += demo.settings.fpsInterval;
        return;
    }
    demo.rateFrames = FramesPerSecond(demo.settings.fpsInterval + demo.fpsFramesWaiting, elapsed);
    demo.fpsFramesWaiting = 0;
    if (demo.settings.overlayMode == kOverlayTriangleRate)
        snprintf(demo.resultLines[1], kTextLineLength, "%.3g M Tri/Sec",
                 TriangleFigure(demo.rateFrames));
    else
        snprintf(demo.resultLines[1], kTextLineLength, "%.3g", demo.rateFrames);
    demo.fpsStartTick = now;
}

void AdvanceFrame()
{
    StepAnimation();
    if (demo.benchState != kBenchIdle) {
        StepBenchmark();
        return;
    }
    ExpireStatus();
    if (demo.frameCount % demo.settings.fpsInterval != 0)
        return;
    TakeRateSample();
}
