// The sphere's three display lists: textured, plain and wire.
#ifndef QUARBLE_SPHERE_LISTS_H
#define QUARBLE_SPHERE_LISTS_H

#include "state/gl_api.h"

// Records BuildAndDrawSphere(solid, textured) into list, then reloads the lights.
void CompileSphereList(GLuint list, int solid, int textured);

// Makes and compiles the textured, plain and wire sphere lists; the plain one is current.
void CompileSphereLists();

// Points currentList at the list that wireframe and textureMode call for.
void SelectSphereList();

#endif
