// One whole frame, from projection to buffer swap.
#ifndef QUARBLE_FRAME_H
#define QUARBLE_FRAME_H

#include "state/gl_api.h"

extern const GLfloat kFogColor[4];

// Half-extents of the frustum's near face for a client size: the shorter
// side gets 1, the longer the ratio of the sides.
void FrustumHalfExtents(int width, int height, float* halfWidth, float* halfHeight);

// Draws the scene and the overlay with the context current, into the
// buffer the frame draws to, without beginning or ending the frame.
void DrawFrame();

// Renders the scene into the main window, one whole frame.
void PaintFrame();

#endif
