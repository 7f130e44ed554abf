#include "bench/rates.h"

#include "geometry/sphere_mesh.h"
#include "state/demo_state.h"

float FramesPerSecond(int frames, int elapsedMs)
{
    // The tick advances in steps of several ms, so frames can finish within
    // one step; 1 ms is the least time the clock can tell, and keeps the
    // figure finite.
    if (elapsedMs < 1)
        elapsedMs = 1;
    return (float)((double)frames * 1000.0 / elapsedMs);
}

double TriangleFigure(float framesPerSecond)
{
    return (double)TrianglesPerSphere() * (3 * demo.settings.sphereCount + 1) * framesPerSecond * 0.000001;
}
