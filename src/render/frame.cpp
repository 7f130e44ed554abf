/*
 * Draws a whole frame: fits the frustum to the client size, clears, sets GL state from
 * demo.settings, draws spheres and prism, then writes the overlay. State set by one step lasts
 * into the next, so the order in DrawFrame counts: SetProjection leaves an identity modelview
 * matrix, under which clip planes and lights are placed, and DrawScene switches off what would
 * spoil the text.
 */
#include "render/frame.h"

#include "render/lights.h"
#include "render/overlay_text.h"
#include "render/scene.h"
#include "render/texture.h"
#include "state/demo_state.h"
#include "state/shell.h"
#include "state/shell_gl.h"

const GLfloat kFogColor[4] = {0.3f, 0.6f, 0.8f, 1.0f};

// An 800x400 client gives 2 by 1 and a 400x800 one gives 1 by 2. A zero side gives 1 instead of a
// division by zero.
void FrustumHalfExtents(int width, int height, float* halfWidth, float* halfHeight)
{
    if (width > height) {
        *halfHeight = 1.0f;
        *halfWidth = height != 0 ? (float)width / (float)height : 1.0f;
    } else {
        *halfWidth = 1.0f;
        *halfHeight = width != 0 ? (float)height / (float)width : 1.0f;
    }
}

static void SetProjection(float halfWidth, float halfHeight)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, 1.5, 40.0);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, demo.clientWidth, demo.clientHeight);
    glLoadIdentity();
}

static void ClearFrame()
{
    // The background takes the fog's own colour, so that what fades with distance merges into it
    // and not into black.
    if (demo.settings.fogMode)
        glClearColor(kFogColor[0], kFogColor[1], kFogColor[2], kFogColor[3]);
    else
        glClearColor(0, 0, 0, 1);
    glClearDepth(20.0);  // clamped to 1.0, the far end of the depth range
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

static void SetCulling()
{
    static const GLenum faces[4] = {0, GL_BACK, GL_FRONT, GL_FRONT_AND_BACK};
    // The mask keeps the index inside the table: 5 becomes 1, GL_BACK. Entry 0 is never used, as
    // mode 0 returns before the lookup.
    int mode = demo.settings.cullMode & 3;
    if (mode == 0) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(faces[mode]);
}

static void SetFog()
{
    if (!demo.settings.fogMode) {
        glDisable(GL_FOG);
        return;
    }
    glFogf(GL_FOG_MODE, (GLfloat)GL_LINEAR);
    glFogf(GL_FOG_START, 5.0f);
    glFogf(GL_FOG_END, 40.0f);
    glFogfv(GL_FOG_COLOR, kFogColor);
    glEnable(GL_FOG);
}

static void SetSceneState()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    if (demo.settings.clipMode) {
        // GL transforms the plane by the modelview matrix of this moment, so this must come before
        // any scene transform.
        glClipPlane(GL_CLIP_PLANE0, clipPlanes[0]);
        glEnable(GL_CLIP_PLANE0);
    }
    SetCulling();
    SetFog();
    if (demo.settings.oneSphere) {
        demo.centerY = 0.0f;
        demo.centerX = 0.0f;
        demo.centerZ = -3.0f;
    }
    glEnable(GL_LIGHTING);
    ApplyLightCount();
    glShadeModel(demo.settings.smoothShading ? GL_SMOOTH : GL_FLAT);
    if (demo.settings.textureMode) {
        glEnable(GL_TEXTURE_2D);
        SetupTexture(demo.settings.textureMode);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    if (demo.settings.alphaTestNever)
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NEVER, 0);
}

static int SpheresShown()
{
    // Bit 1 hides the spheres, while any mode but 0 shows the prism: 0 is spheres alone, 1 both, 2
    // and 3 the prism alone.
    return (demo.settings.sceneMode & 2) == 0;
}

// The far side of the clip plane, added on top of the first pass without
// writing depth: the coloured spheres, the same again in black, the prism.
static void DrawSecondPass()
{
    glClipPlane(GL_CLIP_PLANE0, clipPlanes[1]);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    if (SpheresShown()) {
        DrawSpheres(0);
        DrawSpheres(1);
    }
    if (demo.settings.sceneMode != 0)
        DrawTriangle();
    glDisable(GL_BLEND);
    glClipPlane(GL_CLIP_PLANE0, clipPlanes[0]);
    // glClear obeys the depth mask too: left off, the next ClearFrame would not clear the depth
    // buffer.
    glDepthMask(GL_TRUE);
}

static void DrawScene()
{
    glPushMatrix();
    if (SpheresShown())
        DrawSpheres(0);
    if (demo.settings.sceneMode != 0)
        DrawTriangle();
    if (demo.settings.clipMode)
        DrawSecondPass();
    glPopMatrix();
    // The overlay is drawn next: the plane could cut its text, and the alpha test would reject all
    // of it.
    if (demo.settings.clipMode)
        glDisable(GL_CLIP_PLANE0);
    if (demo.settings.textureMode)
        glDisable(GL_TEXTURE_2D);
    if (demo.settings.alphaTestNever)
        glDisable(GL_ALPHA_TEST);
}

void DrawFrame()
{
    float halfWidth = 1.0f;
    float halfHeight = 1.0f;
    FrustumHalfExtents(demo.clientWidth, demo.clientHeight, &halfWidth, &halfHeight);
    SetProjection(halfWidth, halfHeight);
    // A framebuffer object has neither a back nor a front buffer, and names
    // either one as an error (GL_INVALID_OPERATION), every frame.
    if (!demo.frameIntoObject)
        glDrawBuffer(demo.settings.doubleBuffer ? GL_BACK : GL_FRONT);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);
    glEnable(GL_DITHER);
    ClearFrame();
    SetSceneState();
    DrawScene();
    DrawOverlayText(halfWidth, halfHeight);
}

void PaintFrame()
{
    ShellBeginFrame();
    DrawFrame();
    ShellEndFrame(demo.settings.doubleBuffer);
}
