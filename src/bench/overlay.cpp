/*
 * Turns the current settings into the seven status lines and sets the tick until which they show.
 * UpdateStatusText puts them together from small label functions that return fixed strings, so
 * nothing has to be freed. The label for the vertex array range also asks the GL, and may bind a
 * context for that.
 */
#include "bench/overlay.h"

#include <cstdio>

#include "geometry/vertex_array_range.h"
#include "state/demo_state.h"
#include "state/shell.h"
#include "state/shell_gl.h"
#include "state/tick_source.h"

static const char* CullLabel()
{
    // The mask keeps the index inside the table for any value, so 5 reads as 1.
    static const char* const labels[4] = {
        "None          ", "Back          ", "Front         ", "Front and Back"};
    return labels[demo.settings.cullMode & 3];
}

static const char* LightLabel()
{
    return demo.settings.lightKind == 2 ? "Spotlights" : "Infinite Lights";
}

// The range query needs a current context, and the R key asks right after
// SetVarEnabled has left none: bind it for the question rather than report
// a range as invalid that the GL may well accept.
static GLint QueryRangeValid()
{
    // Stays 0 when no context can be bound, so the range is then shown as invalid.
    GLint valid = 0;
    if (ShellContextIsCurrent()) {
        glGetIntegerv(kVertexArrayRangeValidNV, &valid);
    } else if (ShellBindContext()) {
        glGetIntegerv(kVertexArrayRangeValidNV, &valid);
        ShellUnbindContext();
    }
    return valid;
}

static const char* RangeLabel()
{
    return QueryRangeValid() ? "Vertex Array Range (Valid)" : "Vertex Array Range (Invalid)";
}

static const char* PathLabel()
{
    if (!demo.settings.useVertexArrays)
        return demo.settings.immediateMode ? "Immediate" : "Display List";
    if (demo.varEnabled && demo.pfnVertexArrayRange && demo.varAllocated)
        return RangeLabel();
    return "Vertex Array";
}

static const char* PolygonLabel()
{
    // The array path sends triangles, fans and strips whatever wireframe says, so the flag counts
    // only on the other two paths.
    if (demo.settings.useVertexArrays || !demo.settings.wireframe)
        return "Filled";
    return demo.settings.antialiasLines ? "Anti-Aliased Lines" : "Aliased Lines";
}

static const char* TextureLabel()
{
    static const char* const labels[3] = {"Non-textured", "Textured", "Sphere Map Texgen"};
    return (demo.settings.textureMode >= 0 && demo.settings.textureMode <= 2) ? labels[demo.settings.textureMode] : "";
}

static const char* ShadingLabel()
{
    if (demo.settings.smoothShading)
        return demo.settings.fogMode ? "Smooth, Fog" : "Smooth, No Fog";
    return demo.settings.fogMode ? "Flat, Fog" : "Flat, No Fog";
}

void UpdateStatusText()
{
    // While a benchmark runs, the lines and their end time stay as they are.
    if (demo.benchState != kBenchIdle)
        return;
    // Asked before the tick is read, so time spent binding a context does not shorten the two
    // seconds.
    const char* path = PathLabel();
    demo.statusUntil = CurrentTick() + kStatusShowMs;
    snprintf(demo.statusLines[0], kTextLineLength, "Cull %s", CullLabel());
    snprintf(demo.statusLines[1], kTextLineLength, "%d %s", demo.settings.lightCount, LightLabel());
    snprintf(demo.statusLines[2], kTextLineLength, "%s", path);
    snprintf(demo.statusLines[3], kTextLineLength, "%s", PolygonLabel());
    snprintf(demo.statusLines[4], kTextLineLength, "%s", TextureLabel());
    snprintf(demo.statusLines[5], kTextLineLength, "%s", ShadingLabel());
    snprintf(demo.statusLines[6], kTextLineLength, "%s", demo.settings.clipMode ? "User Clip Plane" : "");
}
