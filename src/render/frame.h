// One whole frame, from projection to buffer swap.
#ifndef QUARBLE_FRAME_H
#define QUARBLE_FRAME_H

#include "state/gl_api.h"

extern const GLfloat kFogColor[4];

// Half-extents of the frustum's near face for a client size: the shorter
// side gets 1, the longer the ratio of the sides.
void FrustumHalfExtents(int width, int height, float* halfWidth, float* halfHeight);

// Renders the scene into the main window, one whole frame.
void PaintFrame();

#endif
