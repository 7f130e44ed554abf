/*
 * Draws the scene of a centre sphere and three rings straight through GL, with its working values
 * in the shared record bare. The mesh, ring slots and colours are prepared once; SetPhaseState
 * then reads the settings in demo and fixes the GL state and the way spheres are sent, which later
 * frames rely on without setting it again. RunFrame steps the animation, draws and swaps, and
 * Settle repeats it for a fixed time. A GL context must be current and the client size stored in
 * bare before SetPhaseState.
 */
#include "bare_frame.h"

#include "bare_window.h"
#include "geometry/sphere_draw.h"
#include "geometry/sphere_mesh.h"
#include "geometry/vertex_array_range.h"
#include "render/frame.h"
#include "render/lights.h"
#include "render/scene.h"
#include "render/scene_motion.h"
#include "render/texture.h"
#include "state/demo_state.h"

const double kSettleSeconds = 1.0;

BareState bare;

// Splits a packed colour with red in the lowest byte, then scales each byte by about 1/255 for the
// material. For example 0x0080FF gives bytes 255, 128, 0 and material values of about 1.0, 0.502,
// 0.
static void ColorBytes(PackedRgb rgb, int alpha, GLubyte* bytes, GLfloat* material)
{
    bytes[0] = rgb & 0xFF;
    bytes[1] = (rgb >> 8) & 0xFF;
    bytes[2] = (rgb >> 16) & 0xFF;
    bytes[3] = alpha & 0xFF;
    const float scale = 0.003921569f;
    for (int i = 0; i < 4; ++i)
        material[i] = bytes[i] * scale;
}

// The slots, colours and materials never change: worked out once.
void PrepareRings()
{
    LayoutRings();
    // The slot arrays in bare hold kMaxSlots entries, so a sphereCount of 40 would be cut to 32.
    bare.slotCount = demo.settings.sphereCount < kMaxSlots ? demo.settings.sphereCount : kMaxSlots;
    for (int k = 0; k < kRingCount; ++k) {
        for (int i = 0; i < bare.slotCount; ++i) {
            const float* slot = demo.ringPositions + 3 * i;
            bare.slotOffset[k][i][0] = kRingRadius * slot[0];
            bare.slotOffset[k][i][1] = kRingRadius * slot[1];
            bare.slotOffset[k][i][2] = kRingDepthScale[k] * slot[2];
        }
    }
    // Colours are indexed by slot alone, so slot i looks the same in all three rings.
    for (int i = 0; i < bare.slotCount; ++i)
        ColorBytes(demo.ringColors[i], kSphereAlpha, bare.slotColor[i], bare.slotMaterial[i]);
    bare.centerZ = demo.centerZ;
    bare.huePhase = demo.huePhase;
}

void CompileSphere()
{
    AllocVertexBlocks();
    BuildSphereMesh();
    const VertexBlock* block = demo.arrayBase;
    bare.sphereList = glGenLists(1);
    glNewList(bare.sphereList, GL_COMPILE);
    // The list keeps the vertex values as they are now, so later changes to the mesh do not reach
    // it. It holds no colour, which lets one list serve every sphere.
    for (int s = 0; s < demo.stripCount; ++s) {
        const StripEntry* entry = &demo.stripTable[s];
        glBegin(entry->mode);
        for (int i = 0; i < entry->count; ++i) {
            // The normal goes before its vertex because glVertex takes the current normal with it.
            glNormal3fv(block->normals[entry->indices[i]]);
            glVertex3fv(block->positions[entry->indices[i]]);
        }
        glEnd();
    }
    glEndList();
    InitLightsAndMaterial();
}

// The program's projection and viewport for the client size, with the
// identity on the modelview stack.
void LoadProjection()
{
    float halfWidth = 1.0f;
    float halfHeight = 1.0f;
    FrustumHalfExtents(bare.clientWidth, bare.clientHeight, &halfWidth, &halfHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, 1.5, 40.0);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, bare.clientWidth, bare.clientHeight);
    glLoadIdentity();
}

// Everything a frame does not change, set once when the phase begins.
void SetPhaseState()
{
    LoadProjection();
    glDrawBuffer(GL_BACK);
    glEnable(GL_DITHER);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_FOG);
    // Light positions go in under the identity, as eye coordinates.
    demo.settings.lightKind = 0;
    // LoadProjection has left the identity on the modelview stack, so it has to run before this
    // call.
    ApplyLightCount();
    glShadeModel(GL_SMOOTH);
    bare.sphereMap = demo.settings.textureMode == 2;
    if (bare.sphereMap) {
        glEnable(GL_TEXTURE_2D);
        SetupTexture(demo.settings.textureMode);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glDisable(GL_ALPHA_TEST);
    const char* base = (const char*)demo.arrayBase;
    bare.path = demo.settings.useVertexArrays ? kPathArrays : kPathList;
    if (bare.path == kPathArrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        // GL keeps only this address and reads the block at each draw, so the mesh must stay in
        // place for the whole phase. The stride of 12 bytes is three packed floats.
        glVertexPointer(3, GL_FLOAT, 12, base);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 12, base + kNormalsOffset);
    } else {
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
    }
}

static void SendColor(const GLubyte* bytes, const GLfloat* material)
{
    glColor4ub(bytes[0], bytes[1], bytes[2], bytes[3]);
    glMaterialfv(GL_FRONT, GL_AMBIENT, material);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material);
}

static void SendSphere()
{
    if (bare.path == kPathArrays) {
        for (int s = 0; s < demo.stripCount; ++s) {
            const StripEntry* entry = &demo.stripTable[s];
            glDrawElements(entry->mode, entry->count, GL_UNSIGNED_INT, entry->indices);
        }
    } else {
        glCallList(bare.sphereList);
    }
}

// The program's own motion step, on the bare loop's copy of the scene.
void StepAnimation()
{
    StepMotion(demo.centerVelocityZ, demo.settings.speed, &bare.centerZ, bare.ringAngle,
               &bare.huePhase);
}

static void SendColorAndSphere(const GLubyte* bytes, const GLfloat* material, PackedRgb rgb,
                               int programCalls)
{
    if (programCalls) {
        SetSphereColor(rgb, kSphereAlpha);
        DrawSphere();
    } else {
        SendColor(bytes, material);
        SendSphere();
    }
}

// programCalls: colour and sphere sent by the program's own functions.
void DrawSpheresBare(int programCalls)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLubyte centerColor[4];
    GLfloat centerMaterial[4];
    ColorBytes(HueToRgb(bare.huePhase), kSphereAlpha, centerColor, centerMaterial);
    glPushMatrix();
    glTranslatef(0, 0, bare.centerZ);
    PackedRgb centerRgb = HueToRgb(bare.huePhase);
    SendColorAndSphere(centerColor, centerMaterial, centerRgb, programCalls);
    // Undoes the centre sphere's move, so the rings do not travel with it.
    glTranslatef(0, 0, -bare.centerZ);
    for (int k = 0; k < kRingCount; ++k) {
        glPushMatrix();
        // The rotation comes before the slot translations, so each offset turns with its ring
        // about the z axis.
        glRotatef(bare.ringAngle[k], 0, 0, 1);
        for (int i = 0; i < bare.slotCount; ++i) {
            const GLfloat* offset = bare.slotOffset[k][i];
            glTranslatef(offset[0], offset[1], offset[2]);
            SendColorAndSphere(bare.slotColor[i], bare.slotMaterial[i], demo.ringColors[i],
                               programCalls);
            // Steps back to the ring's centre without a push and pop per sphere; the glPopMatrix
            // after the loop drops any rounding left over.
            glTranslatef(-offset[0], -offset[1], -offset[2]);
        }
        glPopMatrix();
    }
    glPopMatrix();
}

int RunFrame()
{
    if (!BarePumpMessages())
        return 0;
    // Stepping comes before drawing, so a frame shows the state it leaves in bare; when the window
    // is closing, the animation is not moved.
    StepAnimation();
    DrawSpheresBare(0);
    BareSwapBuffers();
    return 1;
}

int Settle()
{
    double start = BareSeconds();
    // The time is checked only between frames, so the last one may run past the limit. The
    // animation moves on meanwhile, and frames drawn afterwards continue from there.
    while (BareSeconds() - start <= kSettleSeconds) {
        if (!RunFrame())
            return 0;
    }
    return 1;
}
