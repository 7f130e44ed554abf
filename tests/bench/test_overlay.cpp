/*
 * Checks the text laid over the scene, from the strings to the pixels. The first tests change
 * settings, call UpdateStatusText and compare the status lines and their expiry tick. The drawing
 * tests paint one frame with the scene suppressed, read it back through DrawnFrame and look for
 * white pixels in the rows where BaselineRow and LineStepOfHalfHeight place each line. Others
 * compare the font's display lists with the window system's and check the GL state that drawing
 * leaves. All of them work on the global demo state, so a test that loops over cases must reset or
 * overwrite what the previous case set.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/overlay.h"
#include "render/frame.h"
#include "render/overlay_text.h"
#include "state/demo_state.h"
#include "support/gl_fixture.h"

namespace {

using OverlayTest = MainWindowTest;

// ---------------------------------------------------------------- Status text

const char* const kDefaultStatus[7] = {
    "Cull Back          ", "1 Infinite Lights", "Display List", "Filled",
    "Non-textured", "Smooth, No Fog", ""};

// Each row changes settings from the defaults and names the one line it is about; the other lines
// must keep their default text, so a setting that leaks into a foreign line fails too.
TEST_F(OverlayTest, StatusLinesNameEverySetting)
{
    // The setters are lambdas without captures, which convert to plain function pointers; they can
    // do so because they write to the global state.
    struct {
        void (*set)();
        int line;
        const char* text;
    } cases[] = {
        {[] { demo.settings.cullMode = 0; }, 0, "Cull None          "},
        {[] { demo.settings.cullMode = 2; }, 0, "Cull Front         "},
        {[] { demo.settings.cullMode = 3; }, 0, "Cull Front and Back"},
        {[] { demo.settings.lightCount = 0; }, 1, "0 Infinite Lights"},
        {[] { demo.settings.lightCount = 4; demo.settings.lightKind = 2; }, 1, "4 Spotlights"},
        {[] { demo.settings.lightCount = 0; demo.settings.lightKind = 2; }, 1, "0 Spotlights"},
        {[] { demo.settings.immediateMode = 1; }, 2, "Immediate"},
        {[] { demo.settings.useVertexArrays = 1; }, 2, "Vertex Array"},
        {[] { demo.settings.useVertexArrays = 1; demo.settings.immediateMode = 1; }, 2, "Vertex Array"},
        {[] { demo.settings.useVertexArrays = 1; demo.varEnabled = 1; demo.varAllocated = 1; }, 2,
         "Vertex Array"},
        {[] { demo.settings.wireframe = 1; }, 3, "Aliased Lines"},
        {[] { demo.settings.wireframe = 1; demo.settings.antialiasLines = 1; }, 3, "Anti-Aliased Lines"},
        {[] { demo.settings.antialiasLines = 1; }, 3, "Filled"},
        {[] { demo.settings.wireframe = 1; demo.settings.antialiasLines = 1; demo.settings.useVertexArrays = 1; }, 3,
         "Filled"},
        {[] { demo.settings.textureMode = 1; }, 4, "Textured"},
        {[] { demo.settings.textureMode = 2; }, 4, "Sphere Map Texgen"},
        {[] { demo.settings.smoothShading = 0; }, 5, "Flat, No Fog"},
        {[] { demo.settings.fogMode = 1; }, 5, "Smooth, Fog"},
        {[] { demo.settings.smoothShading = 0; demo.settings.fogMode = 1; }, 5, "Flat, Fog"},
        {[] { demo.settings.clipMode = 1; }, 6, "User Clip Plane"},
    };
    UseFakeClock(7000);
    UpdateStatusText();
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(kDefaultStatus[i], demo.statusLines[i]) << "default line " << i;
    // The expiry is the clock's 7000 plus the 2000 ms the status stays up.
    EXPECT_EQ(7000u + 2000u, demo.statusUntil);
    for (const auto& c : cases) {
        // Without the reset the settings of earlier rows would pile up and the comparison with the
        // default lines would fail.
        ResetDemoState();
        c.set();
        UpdateStatusText();
        EXPECT_STREQ(c.text, demo.statusLines[c.line]);
        for (int i = 0; i < 7; ++i) {
            bool pathChanged = i == 2 && demo.settings.useVertexArrays;
            if (i != c.line && !pathChanged) {
                EXPECT_STREQ(kDefaultStatus[i], demo.statusLines[i]) << c.text << ", line " << i;
            }
        }
    }
    for (int mode = 0; mode < 4; ++mode) {
        demo.settings.cullMode = mode;
        UpdateStatusText();
        // "Cull " is 5 characters and the longest label, "Front and Back", is 14; shorter labels
        // are padded with spaces to the same length.
        EXPECT_EQ(5u + 14u, strlen(demo.statusLines[0])) << "every cull label is 14 long";
    }
}

// The two calls before the loop fill in the default lines and show that a later call restarts the
// two seconds. In the benchmark states a call must then change neither the text nor the expiry.
TEST_F(OverlayTest, StatusIsShownForTwoSecondsFromEachCallAndNeverDuringABenchmark)
{
    UseFakeClock(100);
    UpdateStatusText();
    EXPECT_EQ(2100u, demo.statusUntil);
    FakeClock::now = 1500;
    UpdateStatusText();
    EXPECT_EQ(3500u, demo.statusUntil);

    for (int state : {kBenchStart, kBenchSettleFirst, kBenchMeasureFirst, kBenchMeasureArrays,
                      kBenchMeasureSphereMap, kBenchShowingResults, kBenchLeave}) {
        demo.benchState = state;
        // Covers both a status that is off and one with an expiry set.
        for (Tick until : {0u, 3500u}) {
            demo.statusUntil = until;
            demo.settings.cullMode = 0;
            demo.settings.lightCount = 3;
            demo.settings.clipMode = 1;
            // The clock has to move for a wrongly renewed expiry to show: the first pass calls at
            // 1510, which would give 3510 instead of 3500.
            FakeClock::now += 10;
            UpdateStatusText();
            EXPECT_EQ(until, demo.statusUntil) << "state " << state;
            for (int i = 0; i < 7; ++i)
                EXPECT_STREQ(kDefaultStatus[i], demo.statusLines[i]) << "state " << state;
        }
    }
}

// Takes the place of the extension's entry point, so that the pointer is not null; being called at
// all is a test failure.
void QUARBLE_GL_ENTRY RecordRange(GLsizei, const GLvoid*)
{
    ADD_FAILURE() << "no range is handed over without driver memory";
}

// Makes the range path look available on a GL that lacks the extension;
// the GL then rejects the range's enums, which shows where they went.
void PretendRangeIsOn()
{
    // varEnabled is left to the caller, because it is the flag the R key toggles.
    demo.varSupported = 1;
    demo.pfnVertexArrayRange = RecordRange;
    demo.varAllocated = 1;
    demo.settings.useVertexArrays = 1;
}

// A GL may hold several error flags and glGetError returns and clears one at a time, hence the
// loop. It needs a current context.
void ClearGlErrors()
{
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Uses the GL's own error as the trace of the query: an enum it does not know leaves
// GL_INVALID_ENUM on the context where the query ran. The query is made first with a context
// current, then with none, then through the R key.
TEST_F(OverlayTest, RangeQueryRunsOnTheContextAndBindsItWhenNoneIsCurrent)
{
    CreateWindowOfClientSize(200, 120);
    // A GL with the extension would accept the enums and leave no error to look for.
    ASSERT_EQ(0, demo.varSupported) << "the test relies on a GL without the range extension";
    PretendRangeIsOn();
    demo.varEnabled = 1;

    // Old errors must go first, or the GL_INVALID_ENUM below could stem from something earlier.
    ClearGlErrors();
    UpdateStatusText();
    EXPECT_STREQ("Vertex Array Range (Invalid)", demo.statusLines[2]);
    EXPECT_EQ(ProgramGlContext(), CurrentGlContext()) << "a current context stays current";
    // Reading the error also clears it, so the same error found further down comes from the second
    // query.
    EXPECT_EQ((GLenum)GL_INVALID_ENUM, glGetError()) << "the query reached the GL";

    MakeNoContextCurrent();
    ASSERT_EQ(nullptr, CurrentGlContext());
    // Blanks the line so that the text checked next can only come from the second call.
    demo.statusLines[2][0] = '\0';
    UpdateStatusText();
    EXPECT_STREQ("Vertex Array Range (Invalid)", demo.statusLines[2]);
    EXPECT_EQ(nullptr, CurrentGlContext()) << "bound for the query only";
    // Errors are kept per context, so the program's context has to be current again to read the
    // one the query left on it.
    MakeProgramContextCurrent();
    EXPECT_EQ((GLenum)GL_INVALID_ENUM, glGetError()) << "the query ran on the program's context";

    // The R key toggles the range and refreshes right after the toggle has
    // left no context current.
    UseFakeClock(4000);
    // The first press turns the range off (1 to 0) and the line falls back to the plain text; the
    // second turns it on again, and its refresh at tick 4000 sets the expiry to 6000.
    Press('R');
    EXPECT_EQ(0, demo.varEnabled);
    EXPECT_STREQ("Vertex Array", demo.statusLines[2]);
    Press('r');
    EXPECT_EQ(1, demo.varEnabled);
    EXPECT_STREQ("Vertex Array Range (Invalid)", demo.statusLines[2]);
    EXPECT_EQ(6000u, demo.statusUntil);
    EXPECT_EQ(nullptr, CurrentGlContext());
}

// ---------------------------------------------------------------- Drawing

// The front buffer of one frame drawn with the scene rejected by the alpha
// test, so that only the overlay leaves anything but the clear colour.
class DrawnFrame {
public:
    // Changes the settings and paints at once, so text and modes must be set before the object is
    // made. Both settings stay changed afterwards. Width and height must be those of the window's
    // client area, as the pixels are read from its lower left corner.
    DrawnFrame(int width, int height) : width_(width), height_(height)
    {
        // The scene's fragments all fail the alpha test, while drawing to a single buffer leaves
        // the finished frame in the front buffer, where it is read.
        demo.settings.alphaTestNever = 1;
        demo.settings.doubleBuffer = 0;
        PaintFrame();
        pixels_.resize((size_t)width * height * 4);
        glReadBuffer(GL_FRONT);
        // Packs rows without padding, whatever alignment was set before, because At() computes
        // offsets from exactly 4 bytes a pixel.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }

    // Pixel at column x, row top counted from the top edge, as 0xBBGGRR.
    unsigned At(int x, int top) const
    {
        // glReadPixels delivers the bottom row first: in a frame 300 high, row 0 from the top is
        // stored as row 299. Alpha, the fourth byte, is ignored.
        const unsigned char* p = &pixels_[((size_t)(height_ - 1 - top) * width_ + x) * 4];
        return p[0] | p[1] << 8 | p[2] << 16;
    }

    // White pixels in rows firstTop..lastTop (clipped to the frame).
    int WhiteInRows(int firstTop, int lastTop, int* leftmost = nullptr,
                    int* rightmost = nullptr) const
    {
        // Both ends of the row range count. When no white pixel is found, leftmost stays at the
        // width and rightmost at -1, so a caller's comparison of edges sees an empty range.
        int count = 0;
        if (leftmost)
            *leftmost = width_;
        if (rightmost)
            *rightmost = -1;
        for (int top = firstTop < 0 ? 0 : firstTop; top <= lastTop && top < height_; ++top)
            for (int x = 0; x < width_; ++x)
                if (At(x, top) == 0xFFFFFFu) {
                    ++count;
                    if (leftmost && x < *leftmost)
                        *leftmost = x;
                    if (rightmost && x > *rightmost)
                        *rightmost = x;
                }
        return count;
    }

    // Pixels that are neither white nor background.
    int Stray(unsigned background) const
    {
        // White has to match exactly, while the background goes through ColorNear; a blended or
        // tinted text pixel therefore counts as stray.
        int count = 0;
        for (int top = 0; top < height_; ++top)
            for (int x = 0; x < width_; ++x)
                if (At(x, top) != 0xFFFFFFu && !ColorNear(background, At(x, top)))
                    ++count;
        return count;
    }

private:
    int width_, height_;
    std::vector<unsigned char> pixels_;
};

// Row, counted from the top, of the baseline of text placed at eye height
// y (in units of the frustum's half height) and depth -1.51.
double BaselineRow(double yOfHalfHeight, int height)
{
    // The text lies at depth 1.51, slightly behind the plane at 1.5 where the half height is
    // measured, so perspective draws it in by 1.5 / 1.51. For 0.9 in 300 rows: 0.9 becomes 0.894,
    // and (1 - 0.894) / 2 * 300 is row 15.9.
    double ndc = yOfHalfHeight * 1.5 / 1.51;
    return (1.0 - ndc) / 2.0 * height;
}

double LineStepOfHalfHeight(int width, int height)
{
    // The step shrinks as the window grows, which keeps the distance in pixels constant. With a
    // half height of 1, 300 rows give 36 / 300 = 0.12 and 240 rows give 0.15.
    float halfWidth, halfHeight;
    FrustumHalfExtents(width, height, &halfWidth, &halfHeight);
    return 3.0 / halfHeight * 12.0 / height / halfHeight;
}

// How far the glyphs of the shell's font reach above and below the
// baseline comes from the fixture, once the window is there.

TEST_F(OverlayTest, StatusLinesAreDrawnWhiteDownTheTopLeft)
{
    // Two shapes of window, the second with fog, since fog would tint the text if it were still on
    // while the text is drawn.
    struct { int width, height, fog; } cases[] = {{400, 300, 0}, {640, 240, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ResetDemoState();
        CreateWindowOfClientSize(c.width, c.height);
        const int kAscent = GlyphAscent();
        const int kDescent = GlyphDescent();
        // The row ranges below are built from the ascent; with 0 they would miss the glyphs.
        ASSERT_GT(kAscent, 0);
        demo.settings.fogMode = c.fog;
        UpdateStatusText();
        demo.settings.overlayMode = 1;
        // A result line is ready and its mode is on, so the check below the status block also
        // shows that the status takes precedence.
        snprintf(demo.resultLines[1], kTextLineLength, "hidden by the status");
        DrawnFrame frame(c.width, c.height);
        EXPECT_EQ(0, frame.Stray(c.fog ? kFogPixel : 0)) << "text stays white in fog";

        double step = LineStepOfHalfHeight(c.width, c.height);
        EXPECT_NEAR(27.0 / 1.51, step * c.height / 2 * 1.5 / 1.51, 0.01)
            << "lines are 17.9 pixels apart whatever the size";
        double base = 0;
        for (int i = 0; i < 7; ++i) {
            base = BaselineRow(0.9 - i * step, c.height);
            int left = 0;
            int white = frame.WhiteInRows((int)base - kAscent + 2, (int)base, &left);
            if (i < 6) {
                EXPECT_GT(white, 10) << "line " << i << " at row " << base;
                // Text starts at 0.95 of the half width to the left: 0.95 * 1.5 / 1.51 is 0.9437,
                // which gives column 11 of 400 or 18 of 640. The 4 columns of slack allow for the
                // blank edge inside the first glyph.
                int margin = (int)((1.0 - 0.95 * 1.5 / 1.51) / 2 * c.width);
                EXPECT_GE(left, margin) << "line " << i;
                EXPECT_LE(left, margin + 4) << "line " << i;
            } else {
                EXPECT_EQ(0, frame.WhiteInRows((int)base - kAscent, (int)base + kDescent))
                    << "the clip line is empty";
            }
        }
        // After the loop, base is the baseline of the seventh and last status line.
        EXPECT_EQ(0, frame.WhiteInRows((int)base + kDescent, c.height))
            << "nothing below the status block";
        // The next case needs a window of another size, and it resets the state before creating
        // it.
        DestroyMainWindowNow();
    }
}

// ---------------------------------------------------------------- Font lists

// How far one list moves the raster position from the left edge, and the
// pixels it draws there, in a cleared 64x32 corner of the back buffer.
struct Glyph {
    float advance = 0;
    std::vector<unsigned char> pixels;
};

// Looks at red, green and blue only; the corner is cleared with alpha 1, so the alpha byte is set
// even where nothing was drawn.
bool HasInk(const Glyph& glyph)
{
    for (size_t i = 0; i < glyph.pixels.size(); i += 4)
        if (glyph.pixels[i] | glyph.pixels[i + 1] | glyph.pixels[i + 2])
            return true;
    return false;
}

// Draws a list at a fixed place under identity matrices, so two lists can be compared byte for
// byte. It leaves matrices, colour and enables changed.
Glyph DrawGlyph(GLuint list)
{
    // Inside the window, whatever viewport the context was given at creation
    // (the window system's size of the window then, before the test's).
    glViewport(0, 0, demo.clientWidth, demo.clientHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDrawBuffer(GL_BACK);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The colour must come before glRasterPos: bitmaps take the colour that was current when the
    // raster position was set.
    glColor3f(1, 1, 1);
    // With identity matrices this is the left edge at half the window's height, row 50 of 100
    // counted from the bottom.
    glRasterPos2f(-1.0f, 0.0f);
    // The GL returns the raster position in window coordinates, so the difference in x is the
    // advance in pixels.
    GLfloat before[4], after[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, before);
    glCallList(list);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, after);
    Glyph glyph;
    glyph.advance = after[0] - before[0];
    glyph.pixels.resize(64 * 32 * 4);
    glReadBuffer(GL_BACK);
    // Starts 8 rows below the baseline to include descenders: from row 50 the block covers rows 42
    // to 73, inside the 100 rows of the window.
    glReadPixels(0, (GLint)before[1] - 8, 64, 32, GL_RGBA, GL_UNSIGNED_BYTE, glyph.pixels.data());
    return glyph;
}

// Only the space may differ from the window system's list: it must be blank and advance by the
// measured width. The other lists are compared in both advance and pixels.
TEST_F(OverlayTest, TheSpaceAdvancesByTheFontsWidthAndEveryOtherGlyphIsTheDrivers)
{
    CreateWindowOfClientSize(200, 100);
    // The lists as the window system makes them, for comparison.
    const GLuint driverBase = 5000;
    MakeWindowSystemFontLists(driverBase);
    int spaceWidth = FontSpaceWidth();
    ASSERT_GT(spaceWidth, 0);
    Glyph space = DrawGlyph(kFontListBase + ' ');
    EXPECT_EQ((float)spaceWidth, space.advance);
    EXPECT_FALSE(HasInk(space)) << "the space draws nothing";
    int drawn = 0;
    // The space is skipped because it was checked above against the font's width instead of the
    // driver's list.
    for (int c = 1; c < 256; ++c) {
        if (c == ' ')
            continue;
        SCOPED_TRACE(c);
        Glyph ours = DrawGlyph(kFontListBase + c);
        Glyph driver = DrawGlyph(driverBase + c);
        EXPECT_EQ(driver.advance, ours.advance);
        EXPECT_EQ(driver.pixels, ours.pixels);
        if (c > ' ' && c < 127)
            drawn += HasInk(ours);
    }
    // Characters 33 to 126 are counted, 94 in all, which is 126 less the space's code 32. This
    // keeps the comparison from passing on two sets of empty glyphs.
    EXPECT_EQ(126 - ' ', drawn) << "every printable character shows";
    glDeleteLists(driverBase, 256);
}

// Both texts start at the same column and hold the same letters, so the right edges differ by the
// advance of the space alone.
TEST_F(OverlayTest, WordsOfTheResultsAreDrawnApart)
{
    CreateWindowOfClientSize(400, 300);
    int spaceWidth = FontSpaceWidth();
    ASSERT_GT(spaceWidth, 0);
    const int kAscent = GlyphAscent();
    const int kDescent = GlyphDescent();
    // "AB" against "A B": the second word moves right by the space's width.
    int rights[2] = {0, 0};
    const char* texts[2] = {"AB", "A B"};
    // Baseline row 291.6 of 300; descender rows past the bottom edge are clipped by WhiteInRows.
    double base = BaselineRow(-0.95, 300);
    demo.settings.overlayMode = 1;
    for (int i = 0; i < 2; ++i) {
        snprintf(demo.resultLines[1], kTextLineLength, "%s", texts[i]);
        DrawnFrame frame(400, 300);
        int left = 0;
        ASSERT_GT(frame.WhiteInRows((int)base - kAscent, (int)base + kDescent, &left, &rights[i]),
                  10);
    }
    EXPECT_EQ(spaceWidth, rights[1] - rights[0]);
}

TEST_F(OverlayTest, ResultLineOneIsDrawnAtTheBottomLeftInModesOneToThree)
{
    CreateWindowOfClientSize(400, 300);
    snprintf(demo.resultLines[0], kTextLineLength, "12.3 Quarble Marks (M Tri/Sec)");
    snprintf(demo.resultLines[1], kTextLineLength, "102");
    snprintf(demo.resultLines[2], kTextLineLength, "not drawn");
    snprintf(demo.resultLines[3], kTextLineLength, "not drawn");
    const int kAscent = GlyphAscent();
    double base = BaselineRow(-0.95, 300);
    for (int mode : {1, 2, 3}) {
        demo.settings.overlayMode = mode;
        DrawnFrame frame(400, 300);
        int left = 0, right = 0;
        EXPECT_GT(frame.WhiteInRows((int)base - kAscent + 2, (int)base, &left, &right), 10)
            << "mode " << mode;
        // Every row above the line must be blank, with 3 rows of slack over the ascent.
        EXPECT_EQ(0, frame.WhiteInRows(0, (int)base - kAscent - 3)) << "mode " << mode;
        EXPECT_GE(left, 11);
        EXPECT_LE(right, 60) << "three digits, not a longer line";
    }
}

TEST_F(OverlayTest, LongResultsAreFourLinesReadingTopToBottomFromLineZero)
{
    CreateWindowOfClientSize(400, 300);
    // Lengths that tell the lines apart by how far right they reach.
    snprintf(demo.resultLines[0], kTextLineLength, "4444 4444 4444 4444");
    snprintf(demo.resultLines[1], kTextLineLength, "333 333 333");
    snprintf(demo.resultLines[2], kTextLineLength, "22 22");
    snprintf(demo.resultLines[3], kTextLineLength, "1");
    demo.settings.overlayMode = kOverlayLongResults;
    const int kAscent = GlyphAscent();
    DrawnFrame frame(400, 300);
    double step = LineStepOfHalfHeight(400, 300);
    // Lower than any column, so the bottom row passes with whatever right edge it has; each row
    // above must then reach further right.
    int previousRight = -1;
    double base = 0;
    for (int k = 0; k < 4; ++k) {
        base = BaselineRow(k * step - 0.95, 300);
        int right = 0;
        EXPECT_GT(frame.WhiteInRows((int)base - kAscent + 2, (int)base, nullptr, &right), 0)
            << "row " << k;
        EXPECT_GT(right, previousRight) << "row " << k << " holds line " << 3 - k;
        previousRight = right;
    }
    EXPECT_EQ(0, frame.WhiteInRows(0, (int)base - kAscent - 3)) << "nothing above line 0";
}

// All lines are filled so that a blank frame shows the text was held back, not that there was none
// to draw.
TEST_F(OverlayTest, NothingIsDrawnWithoutStatusOrResultMode)
{
    CreateWindowOfClientSize(400, 300);
    for (int i = 0; i < 4; ++i)
        snprintf(demo.resultLines[i], kTextLineLength, "8888 8888");
    for (int i = 0; i < 7; ++i)
        snprintf(demo.statusLines[i], kTextLineLength, "8888 8888");
    DrawnFrame frame(400, 300);
    EXPECT_EQ(0, frame.WhiteInRows(0, 299));
    EXPECT_EQ(0, frame.Stray(0));
}

TEST_F(OverlayTest, StatusHidesTheResultBlock)
{
    CreateWindowOfClientSize(400, 300);
    for (int i = 0; i < 4; ++i)
        snprintf(demo.resultLines[i], kTextLineLength, "8888 8888");
    demo.settings.overlayMode = kOverlayLongResults;
    // Gives the seventh status line some text, so the block has its full height and its last
    // baseline can be found, at row 123 of 300.
    demo.settings.clipMode = 1;
    UpdateStatusText();
    const int kAscent = GlyphAscent();
    const int kDescent = GlyphDescent();
    DrawnFrame frame(400, 300);
    double lastStatus = BaselineRow(0.9 - 6 * LineStepOfHalfHeight(400, 300), 300);
    EXPECT_GT(frame.WhiteInRows((int)lastStatus - kAscent, (int)lastStatus), 10);
    // Covers the whole area where the four result lines would otherwise appear.
    EXPECT_EQ(0, frame.WhiteInRows((int)lastStatus + kDescent + 1, 299));
}

// What the text leaves behind: lighting off, white, list base 0 after a
// drawing branch; no GL call at all when nothing is drawn or nothing can be seen.
TEST_F(OverlayTest, DrawingLeavesLightingOffAndWhiteAndSkipsAZeroHeight)
{
    CreateWindowOfClientSize(300, 200);
    snprintf(demo.resultLines[1], kTextLineLength, "99.9");
    ClearGlErrors();
    // A status or a nonzero overlay mode draws, but only with a nonzero client height; the last
    // two rows would draw if it were not 0.
    struct { Tick statusUntil; int overlayMode; int clientHeight; bool draws; } cases[] = {
        {5000, 0, 200, true},
        {0, 1, 200, true},
        {0, 5, 200, true},
        {0, 0, 200, false},
        {5000, 5, 0, false},
        {0, 2, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.statusUntil) + " " + std::to_string(c.overlayMode) + " " +
                     std::to_string(c.clientHeight));
        demo.statusUntil = c.statusUntil;
        demo.settings.overlayMode = c.overlayMode;
        // Only the recorded height changes here; the window and its context stay as they are.
        demo.clientHeight = c.clientHeight;
        // Lighting, colour and list base are set to values that drawing does not leave, so both
        // outcomes can be told apart. The colour parts are exact in binary, which allows
        // comparison without a tolerance.
        glEnable(GL_LIGHTING);
        glColor3f(0.25f, 0.5f, 0.75f);
        glListBase(7);
        // The half extents 1.5 and 1 have the proportions of the 300 by 200 window.
        DrawOverlayText(1.5f, 1.0f);
        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        GLint listBase = -1;
        glGetIntegerv(GL_LIST_BASE, &listBase);
        EXPECT_EQ(!c.draws, glIsEnabled(GL_LIGHTING) == GL_TRUE);
        EXPECT_EQ(c.draws ? 1.0f : 0.25f, colour[0]);
        EXPECT_EQ(c.draws ? 1.0f : 0.75f, colour[2]);
        EXPECT_EQ(c.draws ? 0 : 7, listBase);
        EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
    }

    // A frame with no client height at all runs through with the status on.
    UpdateStatusText();
    // Sends the zero height through the program's handling of a size change, then paints a whole
    // frame, where a division by the height would do harm.
    ReportClientSize(300, 0);
    ASSERT_EQ(0, demo.clientHeight);
    PaintFrame();
    EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
}

}  // namespace
