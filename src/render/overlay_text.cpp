#include "render/overlay_text.h"

#include <cstring>

#include "state/demo_state.h"
#include "state/gl_api.h"
#include "state/shell.h"
#include "state/shell_gl.h"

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
    } else if (demo.settings.overlayMode != kOverlayNone) {
        float bottom = kBottomMargin * frustumHalfHeight;
        BeginText();
        if (demo.settings.overlayMode == kOverlayLongResults) {
            // From the bottom up: the last figure lowest, the heading on top.
            for (int k = 0; k < kResultLineCount; ++k)
                DrawLine(demo.resultLines[kResultLineCount - 1 - k], left, k * step + bottom);
        } else if (demo.settings.overlayMode >= kOverlayFrameRate &&
                   demo.settings.overlayMode <= kOverlayShortResult) {
            DrawLine(demo.resultLines[1], left, bottom);
        }
        glListBase(0);
    }
}
