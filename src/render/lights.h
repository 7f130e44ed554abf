// The front material and the four coloured lights.
#ifndef QUARBLE_LIGHTS_H
#define QUARBLE_LIGHTS_H

#include "state/gl_api.h"

const int kLightTableSize = 4;
const float kSpotCutoff = 60.0f;
const float kSpotExponent = 16.0f;

extern const GLfloat materialAmbient[4];
extern const GLfloat materialDiffuse[4];
extern const GLfloat materialSpecular[4];
extern const GLfloat materialShininess[1];
extern const GLfloat lightAmbient[kLightTableSize][4];
extern const GLfloat lightDiffuse[kLightTableSize][4];
extern const GLfloat lightSpecular[kLightTableSize][4];
extern const GLfloat lightInfinitePosition[kLightTableSize][4];
extern const GLfloat lightLocalPosition[kLightTableSize][4];
extern const GLfloat lightSpotDirection[kLightTableSize][3];

// Loads the material and all four lights; leaves lighting off and only light 0 on.
void InitLightsAndMaterial();

// Places the lights as infinite lights (kind 0) or spotlights (kind 2).
void ApplyLightKind(int kind);

// Re-applies lightKind and switches lighting and the first lightCount lights on.
void ApplyLightCount();

#endif
