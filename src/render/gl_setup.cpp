#include "render/gl_setup.h"

#include "geometry/vertex_array_range.h"
#include "render/scene.h"
#include "render/sphere_lists.h"

// The extension is known before the first list is compiled, and the lists
// exist before the layout starts the frame counting.
void SetUpGl()
{
    InitVarExtension();
    CompileSphereLists();
    LayoutRings();
}
