#include "render/gl_setup.h"

#include "geometry/vertex_array_range.h"
#include "render/scene.h"
#include "render/sphere_lists.h"
#include "state/demo_state.h"
#include "state/shell.h"
#include "state/shell_gl.h"

// The extension is known before the first list is compiled, and the lists
// exist before the layout starts the frame counting.
void SetUpGl()
{
    // Unthrottled unless asked: a driver's vertical sync would make the
    // display's refresh rate the score.
    demo.swapInterval = ShellSetSwapInterval(demo.keepSwapInterval);
    InitVarExtension();
    CompileSphereLists();
    LayoutRings();
}
