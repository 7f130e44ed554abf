// The per-frame animation step and the frame-rate counter.
#ifndef QUARBLE_FRAME_ADVANCE_H
#define QUARBLE_FRAME_ADVANCE_H

// One step of the scene's motion on the caller's copy of it: the centre
// sphere moves by velocityZ (and, moving away, starts again at the front
// once past the far end), the three rings turn and the colour phase moves
// by speed. The bare loop steps its own copy with it, so that its centre
// sphere covers the same pixels as the program's frame by frame.
void StepMotion(float velocityZ, float speed, float* centerZ, float ringAngle[3], float* huePhase);

// Moves the scene one step, counts the frame, then samples or steps the benchmark.
void AdvanceFrame();

#endif
