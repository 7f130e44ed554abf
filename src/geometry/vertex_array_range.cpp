/*
 * Keeps two places for the vertex arrays, a block from the driver and the heap block, and points
 * demo.arrayBase at the one in use. InitVarExtension has to run first, since AllocVarBlock and
 * BindVertexArrayRange test the entry points it stores and do nothing without them.
 */
#include "geometry/vertex_array_range.h"

#include "state/demo_state.h"
#include "state/extension_list.h"
#include "state/shell.h"
#include "state/shell_gl.h"

void InitVarExtension()
{
    if (!HasGlExtension("GL_NV_vertex_array_range"))
        return;
    demo.varSupported = 1;
    demo.pfnVertexArrayRange = reinterpret_cast<VertexArrayRangeProc>(
        ShellGetProcAddress("glVertexArrayRangeNV"));
    demo.pfnAllocateMemory = reinterpret_cast<AllocateMemoryProc>(
        ShellGetProcAddress(kShellVarAllocatorName));
}

void AllocVarBlock()
{
    if (!demo.pfnAllocateMemory || demo.varAllocated)
        return;
    demo.varBlock = (VertexBlock*)demo.pfnAllocateMemory(kVertexBlockSize, 0.0f, 0.0f, 1.0f);
    // Set even when the driver returned null, so it is asked just once; SelectArrayBase then stays
    // with systemBlock.
    demo.varAllocated = 1;
}

void BindVertexArrayRange(int enable)
{
    if (enable && demo.pfnVertexArrayRange && demo.varBlock)
        demo.pfnVertexArrayRange(kVertexBlockSize, demo.varBlock);
}

void SelectArrayBase()
{
    int useDriverBlock = demo.settings.useVertexArrays && demo.varEnabled &&
                         demo.pfnVertexArrayRange && demo.varBlock;
    demo.arrayBase = useDriverBlock ? demo.varBlock : demo.systemBlock;
}

void SetVarEnabled(int enable)
{
    ShellBindContext();
    if (enable) {
        glEnableClientState(kVertexArrayRangeNV);
        BindVertexArrayRange(1);
        demo.varEnabled = 1;
    } else {
        glDisableClientState(kVertexArrayRangeNV);
        BindVertexArrayRange(0);
        demo.varEnabled = 0;
    }
    // Comes last because the choice reads varEnabled.
    SelectArrayBase();
    ShellUnbindContext();
}
