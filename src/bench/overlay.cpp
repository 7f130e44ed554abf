#include "bench/overlay.h"

#include <cstdio>
#include <cstring>

#include "geometry/vertex_array_range.h"
#include "state/demo_state.h"
#include "state/shell.h"
#include "state/tick_source.h"

static const float kTextDepth = -1.51f;
static const float kLeftMargin = -0.95f;
static const float kBottomMargin = -0.95f;
static const float kTopLine = 0.9f;

// Some GLs cannot compile an empty bitmap into a list (the list fails and
// is left empty), so the space, the one glyph without pixels, moves the
// raster position by nothing and the overlay's words run together. Its list
// is made again from the font's own width with one blank pixel, which draws
// nothing; where the driver's list was right it did the same.
static void SetSpaceAdvance(int width)
{
    static const GLubyte blankRow[4] = {0, 0, 0, 0};  // one row at unpack alignment 4
    glNewList(kFontListBase + ' ', GL_COMPILE);
    glBitmap(1, 1, 0, 0, (GLfloat)width, 0, blankRow);
    glEndList();
}

void MakeFontLists()
{
    int spaceWidth = ShellMakeFontLists(kFontListBase);
    if (spaceWidth > 0)
        SetSpaceAdvance(spaceWidth);
}

static const char* CullLabel()
{
    static const char* const labels[4] = {
        "None          ", "Back          ", "Front         ", "Front and Back"};
    return labels[demo.cullMode & 3];
}

static const char* LightLabel()
{
    return demo.lightKind == 2 ? "Spotlights" : "Infinite Lights";
}

// The range query needs a current context, and the R key asks right after
// SetVarEnabled has left none: bind it for the question rather than report
// a range as invalid that the GL may well accept.
static GLint QueryRangeValid()
{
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
    if (!demo.useVertexArrays)
        return demo.immediateMode ? "Immediate" : "Display List";
    if (demo.varEnabled && demo.pfnVertexArrayRange && demo.varAllocated)
        return RangeLabel();
    return "Vertex Array";
}

static const char* PolygonLabel()
{
    if (demo.useVertexArrays || !demo.wireframe)
        return "Filled";
    return demo.antialiasLines ? "Anti-Aliased Lines" : "Aliased Lines";
}

static const char* TextureLabel()
{
    static const char* const labels[3] = {"Non-textured", "Textured", "Sphere Map Texgen"};
    return (demo.textureMode >= 0 && demo.textureMode <= 2) ? labels[demo.textureMode] : "";
}

static const char* ShadingLabel()
{
    if (demo.smoothShading)
        return demo.fogMode ? "Smooth, Fog" : "Smooth, No Fog";
    return demo.fogMode ? "Flat, Fog" : "Flat, No Fog";
}

void UpdateStatusText()
{
    if (demo.benchState != 0)
        return;
    const char* path = PathLabel();
    demo.statusUntil = CurrentTick() + kStatusShowMs;
    snprintf(demo.statusLines[0], kTextLineLength, "Cull %s", CullLabel());
    snprintf(demo.statusLines[1], kTextLineLength, "%d %s", demo.lightCount, LightLabel());
    snprintf(demo.statusLines[2], kTextLineLength, "%s", path);
    snprintf(demo.statusLines[3], kTextLineLength, "%s", PolygonLabel());
    snprintf(demo.statusLines[4], kTextLineLength, "%s", TextureLabel());
    snprintf(demo.statusLines[5], kTextLineLength, "%s", ShadingLabel());
    snprintf(demo.statusLines[6], kTextLineLength, "%s", demo.clipMode ? "User Clip Plane" : "");
}

static void DrawLine(const char* text, float x, float y)
{
    glRasterPos3f(x, y, kTextDepth);
    glCallLists((GLsizei)strlen(text), GL_UNSIGNED_BYTE, text);
}

static void BeginText()
{
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    glListBase(kFontListBase);
}

void DrawOverlayText(float frustumHalfWidth, float frustumHalfHeight)
{
    // With no client height there is nothing to see and the line step is not finite.
    if (demo.clientHeight <= 0)
        return;
    float step = 3.0f / frustumHalfHeight * 12.0f / demo.clientHeight;
    float left = kLeftMargin * frustumHalfWidth;
    if (demo.statusUntil != 0) {
        BeginText();
        for (int i = 0; i < kStatusLineCount; ++i)
            DrawLine(demo.statusLines[i], left, kTopLine * frustumHalfHeight - i * step);
        glListBase(0);
    } else if (demo.overlayMode != 0) {
        float bottom = kBottomMargin * frustumHalfHeight;
        BeginText();
        if (demo.overlayMode == 5) {
            for (int k = 0; k < kResultLineCount; ++k)
                DrawLine(demo.resultLines[3 - k], left, k * step + bottom);
        } else if (demo.overlayMode >= 1 && demo.overlayMode <= 3) {
            DrawLine(demo.resultLines[1], left, bottom);
        }
        glListBase(0);
    }
}
