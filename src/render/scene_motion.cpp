/*
 * Adds one frame's step to values the caller owns.
 */
#include "render/scene_motion.h"

void StepMotion(float velocityZ, float speed, float* centerZ, float ringAngle[3], float* huePhase)
{
    *centerZ += velocityZ;
    // At -0.5 a frame, -29.0 stays and -29.5 restarts.
    if (velocityZ < 0.0f && *centerZ < -29.0f)
        *centerZ = -3.5f;
    ringAngle[0] += speed * 0.1f;
    ringAngle[1] += speed * -0.37f;
    ringAngle[2] += speed * 0.63f;
    *huePhase += speed * 0.005f;
}
