/*
 * Sends one sphere to the GL in immediate mode, as a display list or from vertex arrays, as the
 * settings choose. The immediate path builds the mesh itself when it is missing, while the array
 * path draws nothing until it has been built. Both read vertices from demo.arrayBase, and solid
 * drawing follows the index lists that BuildSphereMesh fills.
 */
#include "geometry/sphere_draw.h"

#include "geometry/sphere_mesh.h"
#include "state/demo_state.h"

// glVertex3fv takes the current normal with it, so the normal must be sent first.
static void SendVertex(const VertexBlock* block, unsigned int v)
{
    glNormal3fv(block->normals[v]);
    glVertex3fv(block->positions[v]);
}

// The fans carry no texture coordinate of their own, whatever textured says.
static void EmitFan(const VertexBlock* block, const StripEntry* fan)
{
    glBegin(GL_TRIANGLE_FAN);
    for (int i = 0; i < fan->count; ++i)
        SendVertex(block, fan->indices[i]);
    glEnd();
}

// Strip vertices alternate between column k and k + 1; the texture
// coordinate is (column / 32, row / 32), the arrays' s and t exchanged.
static void EmitStrip(const VertexBlock* block, const StripEntry* strip, int textured)
{
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < strip->count; ++i) {
        unsigned int v = strip->indices[i];
        glNormal3fv(block->normals[v]);
        // Integer division splits the index again: column 8, row 16 gives (0.25, 0.5).
        if (textured)
            glTexCoord2f((v / kGridRows) / 32.0f, (v % kGridRows) / 32.0f);
        glVertex3fv(block->positions[v]);
    }
    glEnd();
}

// Entries 0 and 1 are the two pole fans and the strips follow, the order BuildStripTable writes.
static void EmitSolid(const VertexBlock* block, int textured)
{
    EmitFan(block, &demo.stripTable[0]);
    EmitFan(block, &demo.stripTable[1]);
    for (int i = 2; i < demo.stripCount; ++i)
        EmitStrip(block, &demo.stripTable[i], textured);
}

// Draws 32 lines from pole to pole and 31 rings. Column 32 repeats column 0, so it gets no line of
// its own but closes each ring; rows 0 and 32 are single points and get no ring.
static void EmitWireframe(const VertexBlock* block)
{
    for (int k = 0; k <= 31; ++k) {
        glBegin(GL_LINE_STRIP);
        for (int l = 0; l <= 32; ++l)
            SendVertex(block, kGridRows * k + l);
        glEnd();
    }
    for (int l = 1; l <= 31; ++l) {
        glBegin(GL_LINE_STRIP);
        for (int k = 0; k <= 32; ++k)
            SendVertex(block, kGridRows * k + l);
        glEnd();
    }
}

void BuildAndDrawSphere(int solid, int textured)
{
    if (!demo.meshBuilt)
        BuildSphereMesh();
    if (!demo.meshBuilt)
        return;
    if (solid)
        EmitSolid(demo.arrayBase, textured);
    else
        EmitWireframe(demo.arrayBase);
}

void DrawSphereArrays()
{
    if (!demo.meshBuilt)
        return;
    const char* base = (const char*)demo.arrayBase;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 12, base);
    if (demo.settings.arrayNormals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 12, base + kNormalsOffset);
    }
    // Only mode 1 uses the stored coordinates; mode 2, sphere mapping, leaves the array off.
    if (demo.settings.textureMode == 1) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 8, base + kTexCoordsOffset);
    }
    // Strips take one call per table entry, 34 for a full table; the triangle list takes a single
    // call with 5952 indices.
    if (demo.settings.arrayStrips) {
        for (int i = 0; i < demo.stripCount; ++i) {
            const StripEntry* entry = &demo.stripTable[i];
            glDrawElements(entry->mode, entry->count, GL_UNSIGNED_INT, entry->indices);
        }
    } else {
        glDrawElements(GL_TRIANGLES, demo.triIndexCount, GL_UNSIGNED_INT, demo.triIndices);
    }
    if (demo.settings.textureMode == 1)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void DrawSphere()
{
    if (demo.settings.useVertexArrays)
        DrawSphereArrays();
    else if (demo.settings.immediateMode)
        BuildAndDrawSphere(demo.settings.wireframe ? 0 : 1, demo.settings.textureMode);
    else
        glCallList(demo.currentList);
}
