/*
 * Builds the sphere that the drawing paths share: a grid of vertices in columns and rows, and two
 * index lists over it, one of plain triangles and one of fans and strips. AllocVertexBlocks must
 * run first, since BuildSphereMesh needs demo.arrayBase; while demo.meshBuilt is set, both do
 * nothing. Rows run from pole to pole, and column 32 repeats column 0 so that the indices need no
 * wrap-around.
 */
#include "geometry/sphere_mesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "geometry/vertex_array_range.h"
#include "state/demo_state.h"

// pi is taken as 3.1415926 on purpose: the vertices are defined by these
// shortened steps, and a full-precision pi changes their low bits.
static const double kLongitudeStep = 3.1415926 / 16.0;
static const double kLatitudeStep = 3.1415926 / 32.0;
static const double kSnapLimit = 0.001;

static int Vertex(int column, int row)
{
    return kGridColumns * column + row;
}

// The shortened pi leaves about 0.00000003 where a component should be zero, as in cos(8 *
// kLongitudeStep); this makes it exactly 0. The smallest real component is near 0.019, so none is
// lost.
static double Snap(double value)
{
    return (value > -kSnapLimit && value < kSnapLimit) ? 0.0 : value;
}

static void StoreVertex(VertexBlock* block, int v, double x, double y, double z, double radius)
{
    block->normals[v][0] = (float)x;
    block->normals[v][1] = (float)y;
    block->normals[v][2] = (float)z;
    // Each product is formed in double and rounded once, not float normal * r.
    block->positions[v][0] = (float)(x * radius);
    block->positions[v][1] = (float)(y * radius);
    block->positions[v][2] = (float)(z * radius);
}

static void BuildVertices(VertexBlock* block, double radius)
{
    for (int k = 0; k < 32; ++k) {
        double theta = k * kLongitudeStep;
        double cosTheta = cos(theta);
        double sinTheta = sin(theta);
        for (int l = 0; l <= 32; ++l) {
            // Row 0 gives -pi/2 and row 32 gives +pi/2, the poles, where x and y snap to 0.
            double phi = (l - 16) * kLatitudeStep;
            double x = Snap(cosTheta * cos(phi));
            double y = Snap(cos(phi) * sinTheta);
            double z = Snap(sin(phi));
            int v = Vertex(k, l);
            StoreVertex(block, v, x, y, z, radius);
            block->texCoords[v][0] = (float)(l * 0.03125);
            block->texCoords[v][1] = (float)(k * 0.03125);
            // The seam is copied so that both columns hold the same bits and the sphere closes
            // exactly; only the second texture coordinate differs, 1 instead of 0.
            if (k == 0) {
                int seam = Vertex(32, l);
                memcpy(block->positions[seam], block->positions[v], sizeof block->positions[v]);
                memcpy(block->normals[seam], block->normals[v], sizeof block->normals[v]);
                block->texCoords[seam][0] = block->texCoords[v][0];
                block->texCoords[seam][1] = 1.0f;
            }
        }
    }
}

static void AddTriangle(int* n, unsigned a, unsigned b, unsigned c)
{
    demo.triIndices[(*n)++] = a;
    demo.triIndices[(*n)++] = b;
    demo.triIndices[(*n)++] = c;
}

// Each pole gets 32 triangles and the 30 bands between them 64 each: 64 + 1920 = 1984, or 5952
// indices. The pole loops run in opposite directions so that all triangles wind counter-clockwise
// seen from outside.
static void BuildTriangleList()
{
    int n = 0;
    for (int m = 32; m >= 1; --m)
        AddTriangle(&n, 0, Vertex(m, 1), Vertex(m - 1, 1));
    for (int m = 0; m <= 31; ++m)
        AddTriangle(&n, 32, Vertex(m, 31), Vertex(m + 1, 31));
    for (int k = 0; k <= 31; ++k) {
        for (int l = 1; l <= 30; ++l) {
            AddTriangle(&n, Vertex(k, l), Vertex(k + 1, l), Vertex(k, l + 1));
            AddTriangle(&n, Vertex(k, l + 1), Vertex(k + 1, l), Vertex(k + 1, l + 1));
        }
    }
    demo.triIndexCount = n;
}

// Opens a new table entry whose indices follow the previous entry's.
static unsigned int* BeginStripEntry(GLenum mode, int* poolUsed)
{
    StripEntry* entry = &demo.stripTable[demo.stripCount];
    entry->mode = mode;
    entry->count = 0;
    entry->indices = demo.stripIndexPool + *poolUsed;
    return entry->indices;
}

// The table and the pool move on only here, so each entry must be ended before the next begins:
// the first fan takes 34 indices, and the second starts at 34.
static void EndStripEntry(int count, int* poolUsed)
{
    demo.stripTable[demo.stripCount].count = count;
    *poolUsed += count;
    demo.stripCount += 1;
}

// Appends two fans of 34 indices and 32 strips of 62, 2052 in all. demo.stripCount must be 0 on
// entry, or the fans miss places 0 and 1, where EmitSolid looks for them.
static void BuildStripTable()
{
    int poolUsed = 0;
    unsigned int* out = BeginStripEntry(GL_TRIANGLE_FAN, &poolUsed);
    int n = 0;
    out[n++] = 0;
    for (int m = 32; m >= 0; --m)
        out[n++] = Vertex(m, 1);
    EndStripEntry(n, &poolUsed);

    out = BeginStripEntry(GL_TRIANGLE_FAN, &poolUsed);
    n = 0;
    out[n++] = 32;
    for (int m = 0; m <= 32; ++m)
        out[n++] = Vertex(m, 31);
    EndStripEntry(n, &poolUsed);

    for (int k = 0; k <= 31; ++k) {
        out = BeginStripEntry(GL_TRIANGLE_STRIP, &poolUsed);
        n = 0;
        for (int l = 1; l <= 31; ++l) {
            out[n++] = Vertex(k, l);
            out[n++] = Vertex(k + 1, l);
        }
        EndStripEntry(n, &poolUsed);
    }
}

void AllocVertexBlocks()
{
    if (demo.meshBuilt)
        return;
    AllocVarBlock();
    if (!demo.systemBlock)
        demo.systemBlock = (VertexBlock*)malloc(kVertexBlockSize);
    // Null when malloc failed, which BuildSphereMesh tests for.
    demo.arrayBase = demo.systemBlock;
}

void BuildSphereMesh()
{
    // Without a block there is nothing to build into; the lists stay empty
    // rather than the build writing through a null pointer.
    if (demo.meshBuilt || !demo.arrayBase)
        return;
    // The radius is fixed at build time: a count of 8 gives 3.25, and a later change of count
    // needs a new build.
    double radius = 26.0 / demo.settings.sphereCount;
    demo.meshBuilt = 1;
    BuildVertices(demo.arrayBase, radius);
    BuildTriangleList();
    BuildStripTable();
    if (demo.varBlock)
        memcpy(demo.varBlock, demo.arrayBase, kVertexBlockSize);
}

int TrianglesPerSphere()
{
    // Must agree with what BuildTriangleList produces if the grid ever changes.
    return 1984;
}
