// The one tessellated sphere: vertex block, triangle list, fan and strip table.
#ifndef QUARBLE_SPHERE_MESH_H
#define QUARBLE_SPHERE_MESH_H

// Provides the vertex blocks before the first build; does nothing afterwards.
void AllocVertexBlocks();

// Fills the vertex block and both index forms; runs once, issues no GL call.
void BuildSphereMesh();

// Triangles one solid sphere draws on every path.
int TrianglesPerSphere();

#endif
