/*
 * Draws a centre sphere with three rings of spheres, and a thin prism, and works out the places
 * and colours of the ring spheres. LayoutRings fills the arrays in demo that DrawRing reads, so it
 * must run before the first rings are drawn and after a change of sphereCount. DrawSpheres and
 * DrawTriangle push and pop the matrix, so the caller's comes back unchanged.
 */
#include "render/scene.h"

#include <cmath>
#include <cstdlib>
#include "state/gl_api.h"

#include "geometry/sphere_draw.h"
#include "render/overlay_text.h"
#include "state/tick_source.h"

static int Channel(int h)
{
    // A V-shaped ramp: 220 at 0 and 240, down to 0 at 120. Multiplying before dividing keeps the
    // steps: 60 gives 110, where dividing first would give 0.
    return 220 * abs(h - 120) / 120;
}

PackedRgb HueToRgb(float phase)
{
    // Formed in double from the float phase: a float product can round up a step.
    int h = (int)((double)phase * 240.0) % 240;
    // Green and blue run the same ramp 80 and 160 steps behind, wrapped into 0 to 239. Phase 0
    // gives 0, 160 and 80, so red is 220 and the others 73.
    int g = h - 80;
    if (g < 0)
        g += 240;
    int b = h - 160;
    if (b < 0)
        b += 240;
    return (PackedRgb)Channel(h) | (PackedRgb)Channel(g) << 8 | (PackedRgb)Channel(b) << 16;
}

void SetSphereColor(PackedRgb rgb, int alpha)
{
    GLubyte red = rgb & 0xFF;
    GLubyte green = (rgb >> 8) & 0xFF;
    GLubyte blue = (rgb >> 16) & 0xFF;
    GLubyte a = alpha & 0xFF;
    // The colour goes out twice: glColor serves unlit drawing, the material lit drawing.
    glColor4ub(red, green, blue, a);
    const float scale = 0.003921569f;
    GLfloat material[4] = {red * scale, green * scale, blue * scale, a * scale};
    glMaterialfv(GL_FRONT, GL_AMBIENT, material);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material);
}

static int AntialiasedWireframe()
{
    return demo.settings.wireframe && demo.settings.antialiasLines;
}

static void DrawRing(int ring, int blackPass, int alpha)
{
    glPushMatrix();
    glRotatef(demo.ringAngle[ring], 0, 0, 1);
    float depthScale = kRingDepthScale[ring];
    for (int i = 0; i < demo.settings.sphereCount; ++i) {
        const float* slot = demo.ringPositions + 3 * i;
        float x = kRingRadius * slot[0];
        float y = kRingRadius * slot[1];
        float z = depthScale * slot[2];
        glTranslatef(x, y, z);
        if (blackPass)
            glColor4ub(0, 0, 0, 255);
        else
            SetSphereColor(demo.ringColors[i], alpha);
        DrawSphere();
        // Steps back to the ring's centre, so the next slot's offset does not add to this one.
        glTranslatef(-x, -y, -z);
    }
    glPopMatrix();
}

void DrawSpheres(int blackPass)
{
    glPushMatrix();
    glTranslatef(demo.settings.offsetX, demo.settings.offsetY, 0);
    glTranslatef(demo.centerX, demo.centerY, demo.centerZ);
    int alpha = kSphereAlpha;
    if (AntialiasedWireframe()) {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Smoothing scales alpha by line coverage, so full alpha lets coverage alone set the
        // blend.
        alpha = 255;
    }
    if (blackPass)
        glColor4ub(0, 0, 0, 192);
    else
        SetSphereColor(demo.centerColor, alpha);
    DrawSphere();
    // Only the centre sphere moves with centerX, centerY and centerZ; the rings turn about the
    // offset point.
    glTranslatef(-demo.centerX, -demo.centerY, -demo.centerZ);
    if (!demo.settings.oneSphere) {
        for (int ring = 0; ring < 3; ++ring)
            DrawRing(ring, blackPass, alpha);
    }
    if (AntialiasedWireframe()) {
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
    }
    glPopMatrix();
}

static void Red()
{
    glColor4f(1, 0, 0, 0.25f);
}

static void Green()
{
    glColor4f(0, 1, 0, 0.25f);
}

static void Blue()
{
    glColor4f(0, 0, 1, 0.25f);
}

static void PrismEdge(float x, float y)
{
    // Front point, then back: under GL_LINES the pair is one edge, under GL_QUAD_STRIP two
    // successive pairs bound one side.
    glVertex3f(x, y, 0);
    glVertex3f(x, y, -0.25f);
}

void DrawTriangle()
{
    int lines = demo.settings.wireframe;
    glPushMatrix();
    glTranslatef(0, 0, -9);
    glRotatef(demo.ringAngle[0], 1, -1, 0);

    glNormal3f(0, 0, 1);
    glBegin(lines ? GL_LINE_LOOP : GL_POLYGON);
    Red();
    glVertex3f(-5, -2.5f, 0);
    Green();
    glVertex3f(5, -2.5f, 0);
    Blue();
    glVertex3f(0, 5.7f, 0);
    glEnd();

    glNormal3f(0, 0, -1);
    glBegin(lines ? GL_LINE_LOOP : GL_TRIANGLES);
    // Runs top, right, left, the reverse of the front face's winding, so that culling treats this
    // face as pointing outwards too.
    Blue();
    glVertex3f(0, 5.7f, -0.25f);
    Green();
    glVertex3f(5, -2.5f, -0.25f);
    Red();
    glVertex3f(-5, -2.5f, -0.25f);
    glEnd();

    glBegin(lines ? GL_LINES : GL_QUAD_STRIP);
    glNormal3f(0, -1, 0);
    Red();
    PrismEdge(-5, -2.5f);
    Green();
    PrismEdge(5, -2.5f);
    glNormal3f(0.6f, 0.8f, 0);
    Blue();
    PrismEdge(0, 5.7f);
    if (!lines) {
        // The same normal again, not its mirror image, closes the strip.
        glNormal3f(0.6f, 0.8f, 0);
        Red();
        PrismEdge(-5, -2.5f);
    }
    glEnd();
    glPopMatrix();
}

// Allocates both arrays for count slots; on failure keeps the old layout.
static int ReplaceRingArrays(int count)
{
    float* positions = (float*)malloc(sizeof(float) * 3 * count);
    PackedRgb* colors = (PackedRgb*)malloc(sizeof(PackedRgb) * count);
    if (!positions || !colors) {
        free(positions);
        free(colors);
        return 0;
    }
    free(demo.ringPositions);
    free(demo.ringColors);
    demo.ringPositions = positions;
    demo.ringColors = colors;
    return 1;
}

static void FillRingSlots(int count)
{
    for (int i = 0; i < count; ++i) {
        double fraction = (double)i / count;
        double theta = fraction * 6.2831852;
        // Slot 0 sits at the top and the rest follow clockwise: with four, slot 1 is at about (1,
        // 0) with colour 110, 183, 36.
        demo.ringPositions[3 * i + 0] = (float)sin(theta);
        demo.ringPositions[3 * i + 1] = (float)cos(theta);
        demo.ringPositions[3 * i + 2] = kRingDepth;
        demo.ringColors[i] = HueToRgb((float)fraction);
    }
}

void LayoutRings()
{
    // Without memory for the new layout the old one stays, and so does its
    // count, so that no ring is drawn past the end of its arrays.
    if (ReplaceRingArrays(demo.settings.sphereCount)) {
        FillRingSlots(demo.settings.sphereCount);
        demo.ringSlots = demo.settings.sphereCount;
    } else {
        demo.settings.sphereCount = demo.ringSlots;
    }
    // Runs while the flag is set and then clears it, so a later layout leaves the frame count and
    // font lists alone.
    if (demo.fontListsPending) {
        demo.centerColor = HueToRgb(demo.huePhase);
        demo.frameCount = 0;
        demo.fpsStartTick = CurrentTick();
        demo.fpsFramesWaiting = 0;
        MakeFontLists();
        demo.fontListsPending = 0;
    }
}
