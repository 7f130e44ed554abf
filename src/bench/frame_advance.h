// The per-frame animation step and the frame-rate counter.
#ifndef QUARBLE_FRAME_ADVANCE_H
#define QUARBLE_FRAME_ADVANCE_H

#include <windows.h>

// Moves the scene one step, counts the frame, then samples or steps the benchmark.
void AdvanceFrame(HWND window);

// Frames per second of frames counted over elapsed ms, no less than 1 ms.
float FramesPerSecond(int frames, int elapsedMs);

// Nominal millions of triangles per second at a frame rate, over 3 rings + centre.
double TriangleFigure(float framesPerSecond);

#endif
