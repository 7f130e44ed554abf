// Frame rates and the nominal triangle figure.
#ifndef QUARBLE_RATES_H
#define QUARBLE_RATES_H

// Frames per second of frames counted over elapsed ms, no less than 1 ms.
float FramesPerSecond(int frames, int elapsedMs);

// Nominal millions of triangles per second at a frame rate, over 3 rings + centre.
double TriangleFigure(float framesPerSecond);

#endif
