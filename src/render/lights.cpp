/*
 * Keeps the material and light tables and loads them into GL's fixed-function lighting.
 * InitLightsAndMaterial loads the colours; ApplyLightCount sets positions and switches from
 * demo.settings, going through ApplyLightKind. GL transforms a light's position and spot direction
 * by the modelview matrix current at the call, so the caller's matrix decides where the lights
 * stand.
 */
#include "render/lights.h"

#include "state/demo_state.h"

const GLfloat materialAmbient[4] = {1, 1, 1, 1};
const GLfloat materialDiffuse[4] = {1, 1, 1, 1};
const GLfloat materialSpecular[4] = {1, 1, 1, 1};
const GLfloat materialShininess[1] = {50};

const GLfloat lightAmbient[kLightTableSize][4] = {
    {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
const GLfloat lightDiffuse[kLightTableSize][4] = {
    {0.8f, 0.8f, 0.8f, 1}, {0.8f, 0, 0, 1}, {0, 0, 0.8f, 1}, {0, 0.8f, 0, 1}};
const GLfloat lightSpecular[kLightTableSize][4] = {
    {1, 1, 1, 1}, {0.6f, 0, 0, 1}, {0, 0, 0.6f, 1}, {0, 0.6f, 0, 1}};
// The fourth component of 0 makes each a direction towards the light, without distance.
const GLfloat lightInfinitePosition[kLightTableSize][4] = {
    {1, 1, 1, 0}, {-1, 1, 1, 0}, {1, -1, 1, 0}, {-1, -1, 1, 0}};
// A fourth component of 1 makes these points. Each matching spot direction aims at the z axis:
// light 1 shines from (-10, 10, -6) towards (0, 0, -16).
const GLfloat lightLocalPosition[kLightTableSize][4] = {
    {10, 10, 0, 1}, {-10, 10, -6, 1}, {10, -10, -12, 1}, {-10, -10, -18, 1}};
// 0.57735 as written, not 1/sqrt(3): the two floats differ in the last bits.
const GLfloat lightSpotDirection[kLightTableSize][3] = {
    {-0.57735f, -0.57735f, -0.57735f},
    {0.57735f, -0.57735f, -0.57735f},
    {-0.57735f, 0.57735f, -0.57735f},
    {0.57735f, 0.57735f, -0.57735f}};

static GLenum LightName(int n)
{
    return GL_LIGHT0 + n;
}

static void LoadLightColours(int n)
{
    glLightfv(LightName(n), GL_AMBIENT, lightAmbient[n]);
    glLightfv(LightName(n), GL_DIFFUSE, lightDiffuse[n]);
    glLightfv(LightName(n), GL_SPECULAR, lightSpecular[n]);
    glLightfv(LightName(n), GL_POSITION, lightInfinitePosition[n]);
}

void InitLightsAndMaterial()
{
    // SetSphereColor later overwrites the ambient and diffuse values; it leaves specular and
    // shininess alone.
    glMaterialfv(GL_FRONT, GL_AMBIENT, materialAmbient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, materialDiffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, materialSpecular);
    glMaterialfv(GL_FRONT, GL_SHININESS, materialShininess);
    LoadLightColours(0);
    for (int n = 1; n < kLightTableSize; ++n) {
        LoadLightColours(n);
        glLightf(LightName(n), GL_SPOT_CUTOFF, 180.0f);
    }
    glDisable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
    glDisable(GL_LIGHT2);
    glDisable(GL_LIGHT3);
}

void ApplyLightKind(int kind)
{
    for (int n = 0; n < kLightTableSize; ++n) {
        if (kind == 2) {
            glLightf(LightName(n), GL_SPOT_CUTOFF, kSpotCutoff);
            glLightfv(LightName(n), GL_SPOT_DIRECTION, lightSpotDirection[n]);
            glLightfv(LightName(n), GL_POSITION, lightLocalPosition[n]);
            glLightf(LightName(n), GL_SPOT_EXPONENT, kSpotExponent);
        } else {
            glLightfv(LightName(n), GL_POSITION, lightInfinitePosition[n]);
            // Every kind but 2 comes here. A cutoff of 180 switches the cone off; without it the
            // lights would stay spots after kind 2.
            glLightf(LightName(n), GL_SPOT_CUTOFF, 180.0f);
        }
    }
}

static void SwitchLight(GLenum light, int on)
{
    if (on)
        glEnable(light);
    else
        glDisable(light);
}

void ApplyLightCount()
{
    ApplyLightKind(demo.settings.lightKind);
    // A count of 2 leaves lights 0 and 1 on and puts out 2 and 3; above 4 nothing more is switched
    // on.
    if (demo.settings.lightCount > 0) {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        SwitchLight(GL_LIGHT1, demo.settings.lightCount > 1);
        SwitchLight(GL_LIGHT2, demo.settings.lightCount > 2);
        SwitchLight(GL_LIGHT3, demo.settings.lightCount > 3);
    } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHT1);
        glDisable(GL_LIGHT2);
        glDisable(GL_LIGHT3);
    }
}
