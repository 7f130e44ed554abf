// The per-frame animation step and the frame-rate counter.
#ifndef QUARBLE_FRAME_ADVANCE_H
#define QUARBLE_FRAME_ADVANCE_H

// Moves the scene one step, counts the frame, then samples or steps the benchmark.
void AdvanceFrame();

#endif
