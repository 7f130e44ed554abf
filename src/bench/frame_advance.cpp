#include "bench/frame_advance.h"

#include <cstdio>

#include "bench/benchmark.h"
#include "bench/rates.h"
#include "render/scene.h"
#include "state/demo_state.h"
#include "state/tick_source.h"

static void StepAnimation()
{
    demo.centerZ += demo.centerVelocityZ;
    if (demo.centerVelocityZ < 0.0f && demo.centerZ < -29.0f)
        demo.centerZ = -3.5f;
    demo.ringAngle[0] += demo.speed * 0.1f;
    demo.ringAngle[1] += demo.speed * -0.37f;
    demo.ringAngle[2] += demo.speed * 0.63f;
    demo.huePhase += demo.speed * 0.005f;
    demo.centerColor = HueToRgb(demo.huePhase);
    demo.frameCount += 1;
}

static void ExpireStatus()
{
    if (demo.statusUntil != 0 && CurrentTick() >= demo.statusUntil)
        demo.statusUntil = 0;
}

// A sample whose interval took no measurable time is skipped rather than
// shown as an infinite rate; the next sample divides its interval by the
// longer time since the last one and so reads low, once.
static void TakeRateSample()
{
    Tick now = CurrentTick();
    int elapsed = (int)(now - demo.fpsStartTick);
    if (elapsed <= 0)
        return;
    demo.rateFrames = FramesPerSecond(demo.fpsInterval, elapsed);
    if (demo.overlayMode == kOverlayTriangleRate)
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
    if (demo.frameCount % demo.fpsInterval != 0)
        return;
    TakeRateSample();
}
