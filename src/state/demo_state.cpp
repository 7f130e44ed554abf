/*
 * Holds the program-wide state record and checks the vertex block's layout.
 */
#include "state/demo_state.h"

#include <cstddef>

static_assert(sizeof(VertexBlock) == kVertexBlockSize, "vertex block size");
static_assert(offsetof(VertexBlock, normals) == kNormalsOffset, "normals plane offset");
static_assert(offsetof(VertexBlock, texCoords) == kTexCoordsOffset, "texture plane offset");

DemoState demo;

// The second plane negates the first, so together they cover both halves.
const GLdouble clipPlanes[2][4] = {
    {1.0, 1.0, -1.0, -10.0},
    {-1.0, -1.0, 1.0, 10.0},
};

void ResetDemoState()
{
    demo = DemoState();
    ShellResetState();
}
