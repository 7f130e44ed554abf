// Vertex arrays in driver memory, through GL_NV_vertex_array_range when offered.
#ifndef QUARBLE_VERTEX_ARRAY_RANGE_H
#define QUARBLE_VERTEX_ARRAY_RANGE_H

#include "state/gl_api.h"

const GLenum kVertexArrayRangeNV = 0x851D;       // client state
const GLenum kVertexArrayRangeValidNV = 0x851F;  // glGetIntegerv query

// Detects the extension and fetches its entry points; needs the context current.
void InitVarExtension();

// Asks the driver for a copy of the vertex block, once, when it offers memory.
void AllocVarBlock();

// Hands the driver block to the GL as the range when enabling and possible.
void BindVertexArrayRange(int enable);

// arrayBase: the driver block while arrays and the range are in use, else the heap block.
void SelectArrayBase();

// Turns the range client state on or off, binding the context for it; leaves none current.
void SetVarEnabled(int enable);

#endif
