// The four ways of sending the sphere to the GL.
#ifndef QUARBLE_SPHERE_DRAW_H
#define QUARBLE_SPHERE_DRAW_H

#include "state/gl_api.h"

// One sphere at the current transform, by the path the flags choose.
void DrawSphere();

// Builds the mesh on the first call, then emits the sphere in immediate mode.
void BuildAndDrawSphere(int solid, int textured);

// The sphere from vertex arrays over arrayBase.
void DrawSphereArrays();

#endif
