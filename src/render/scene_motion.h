// How the scene moves from one frame to the next.
#ifndef QUARBLE_SCENE_MOTION_H
#define QUARBLE_SCENE_MOTION_H

// One step of the scene's motion on the caller's copy of it: the centre
// sphere moves by velocityZ (and, moving away, starts again at the front
// once past the far end), the three rings turn and the colour phase moves
// by speed. The bare loop steps its own copy with it, so that its centre
// sphere covers the same pixels as the program's frame by frame.
void StepMotion(float velocityZ, float speed, float* centerZ, float ringAngle[3], float* huePhase);

#endif
