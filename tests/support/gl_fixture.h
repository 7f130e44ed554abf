// Shared test support for the portable code: the real main window with its
// GL context as the shell makes it, the shell's event handling and key
// path, a controllable clock, and reading back what was drawn. The Win32
// and the X11 build each implement it (gl_fixture_win32.cpp,
// gl_fixture_x11.cpp); nothing here names a window-system type.
#ifndef QUARBLE_TEST_GL_FIXTURE_H
#define QUARBLE_TEST_GL_FIXTURE_H

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "state/gl_api.h"
#include "state/shell.h"

// Creates the main window as the program does (the shell sets the GL up on
// creation) and destroys it afterwards. Hidden by default: GL draws and
// reads back the same there, and Wine waits two seconds for a shown window
// to go away when the display has no window manager.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void CreateWindowOfClientSize(int width, int height, bool shown = false);
    // Destroys the window and its context now, as the end of the program does.
    void DestroyMainWindowNow();
};

// Handles every waiting message or event; returns the exit code the shell
// has been asked to end with (Win32: WM_QUIT's; X11: 0 once the window is
// closing), or -1.
int PumpMessages();

// Resizes the main window so that its client area is width x height, and
// handles what the window system reports about it.
void SetClientSize(int width, int height);

// Tells the shell, the way the window system does, that the client area is
// now width x height; either may be 0, which no real window can be.
void ReportClientSize(int width, int height);

// Whether the main window is still open: not destroyed and not asked to close.
bool MainWindowIsOpen();

// The main window's caption, as the window system holds it.
std::string Caption();

// One character through the shell's key path (the low byte counts).
void Press(unsigned int code);

// Runs the shell's main loop until it returns; an Esc arrives through the
// window system after delayMs. Returns the loop's exit code.
int RunMainLoopWithEscapeAfter(unsigned int delayMs);

// The context current on this thread, and the program's one, comparable.
const void* CurrentGlContext();
const void* ProgramGlContext();

// Makes the program's context current on its window, or none current,
// without going through the code under test.
void MakeProgramContextCurrent();
void MakeNoContextCurrent();

// Bytes in use on the heaps the program's own allocations come from.
// Blocks handed out and given back do not count.
size_t HeapBytesInUse();

// The font the shell makes the overlay's lists from: the window system's
// own lists of it for characters 0-255 (the context current), the width of
// its space, and how far its glyphs reach above and below the baseline.
void MakeWindowSystemFontLists(GLuint firstList);
int FontSpaceWidth();
int GlyphAscent();
int GlyphDescent();

// The program's standard output, redirected into a pipe while an instance
// lives; Drain() reads what has arrived. Remove() leaves the program with no
// standard output at all until the instance ends. pipeBytes asks for a pipe
// that holds at least that much unread (0: the system's default).
class StandardOutputCapture {
public:
    explicit StandardOutputCapture(unsigned pipeBytes = 0);
    ~StandardOutputCapture();
    bool Ok() const { return ok_; }
    std::string Drain();
    void Remove();

private:
    bool ok_ = false;
    void* readEnd_ = nullptr;   // Win32: HANDLE
    void* writeEnd_ = nullptr;
    void* saved_ = nullptr;
    int readFd_ = -1;           // X11: descriptors
    int savedFd_ = -1;
};

// A clock the tests move by hand.
struct FakeClock {
    static Tick now;
    static Tick Now() { return now; }
};
void UseFakeClock(Tick start);
void UseRealClock();

// Reads one pixel of the back (or front) buffer as 0xBBGGRR.
unsigned ReadPixel(int x, int y, GLenum buffer = GL_BACK);

// Whether two 0xBBGGRR colours differ by at most tolerance in every channel
// (dithering may move a clear colour's channel by one step).
bool ColorNear(unsigned a, unsigned b, int tolerance = 1);

// The fog colour (0.3, 0.6, 0.8) as the framebuffer holds it.
const unsigned kFogPixel = 0xCC994Du;

#endif
