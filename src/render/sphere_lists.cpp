#include "render/sphere_lists.h"

#include "geometry/sphere_draw.h"
#include "geometry/sphere_mesh.h"
#include "render/lights.h"
#include "state/demo_state.h"

// The lights are loaded after the list, outside it, so that calling a list
// never changes a light, the material or an enable.
void CompileSphereList(GLuint list, int solid, int textured)
{
    AllocVertexBlocks();
    glNewList(list, GL_COMPILE);
    BuildAndDrawSphere(solid, textured);
    glEndList();
    InitLightsAndMaterial();
}

void CompileSphereLists()
{
    demo.listTextured = glGenLists(1);
    CompileSphereList(demo.listTextured, 1, 1);
    demo.listPlain = glGenLists(1);
    CompileSphereList(demo.listPlain, 1, 0);
    demo.listWire = glGenLists(1);
    CompileSphereList(demo.listWire, 0, 0);
    demo.currentList = demo.listPlain;
}

void SelectSphereList()
{
    if (demo.settings.wireframe)
        demo.currentList = demo.listWire;
    else if (demo.settings.textureMode == 1)
        demo.currentList = demo.listTextured;
    else
        demo.currentList = demo.listPlain;
}
