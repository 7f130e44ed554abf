// What the scene shows: centre sphere, three rings, the prism, their colours.
#ifndef QUARBLE_SCENE_H
#define QUARBLE_SCENE_H

#include "state/demo_state.h"

const float kRingRadius = 5.0f;
const float kRingDepth = -10.0f;
const float kRingDepthScale[3] = {1.0f, 1.7f, 2.9f};
const int kSphereAlpha = 64;

// Centre sphere and, unless oneSphere, the rings; all black when blackPass.
void DrawSpheres(int blackPass);

// The thin triangular prism.
void DrawTriangle();

// Current colour and front ambient/diffuse material from one packed colour.
void SetSphereColor(PackedRgb rgb, int alpha);

// Three triangle waves a third of a cycle apart; one cycle per 1.0 of phase.
PackedRgb HueToRgb(float phase);

// New ring slots and colours for sphereCount; the first call also makes the font lists.
void LayoutRings();

#endif
