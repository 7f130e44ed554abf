// What the portable code asks of the window system. Each shell (the Win32
// program, the X11 program) defines all of these once; the build picks the
// shell. Everything here runs on the window's thread.
#ifndef QUARBLE_SHELL_H
#define QUARBLE_SHELL_H

// Milliseconds, unsigned 32-bit: differences stay right across the wrap.
typedef unsigned int Tick;

// Entry points are looked up under a type that says nothing of their own.
typedef void (*ShellProc)();

// The build's name in the run header: "win32", "win64", "linux".
extern const char kShellBuildName[];

// Name of the allocator of the vertex-array-range extension on this system.
extern const char kShellVarAllocatorName[];

// The heap settings in force, as the run header names them: "pinned",
// "default", "custom: ..." or, on Windows itself, "windows".
const char* ShellHeapBehaviour();

// The system's millisecond tick.
Tick ShellTick();

// A monotonic clock in nanoseconds from an arbitrary start, as fine as the
// system keeps one; it never goes back and does not wrap in practice.
long long ShellFineClockNs();

// The process's own CPU time so far, user and system, in microseconds;
// returns 0 (and both 0) when the system does not say.
int ShellProcessCpuTimes(long long* userUs, long long* systemUs);

// Sets the main window's caption.
void ShellSetCaption(const char* text);

// Writes text and a newline to standard output at once, if the program was
// started with one; does nothing otherwise. (The native programs always
// have one: a closed one counts as lost, see ShellOutputFailed.)
void ShellWriteLine(const char* text);

// Whether a line of ShellWriteLine's was lost (a full device, a reader that
// went away): 0 when every line went out, else 1 with why in one line.
int ShellOutputFailed(char* why, int size);

// Makes the window's drawable and the context current for a frame.
void ShellBeginFrame();

// Ends the frame, swapping the buffers first when swap is non-zero.
void ShellEndFrame(int swap);

// The swap interval in force: 0 or more (0: a swap does not wait for the
// display's refresh; n: it waits for the n-th), or one of these.
const int kSwapNotSet = -1;      // the GL is not set up yet
const int kSwapNoSwap = -2;      // frames never swap: they go to a framebuffer object
const int kSwapNoControl = -3;   // the GL offers no swap control: the driver's own interval
const int kSwapUnreadable = -4;  // controlled, but the interval cannot be read back

// With the context current: asks for swap interval 0, so that the display's
// refresh does not hold the frames back, or with keepDriver leaves the
// driver's interval alone; returns the interval in force.
int ShellSetSwapInterval(int keepDriver);

// Makes 256 bitmap-font lists from firstList for characters 0-255 with the
// context current; returns the font's width of the space in pixels, or 0 when
// no font could be loaded (and then no lists are made).
int ShellMakeFontLists(unsigned int firstList);

// A GL or window-system GL entry point, or null.
ShellProc ShellGetProcAddress(const char* name);

// Outside a frame: binds the context to the window; 0 when there is no
// window or context to bind. ShellUnbindContext leaves none current.
int ShellBindContext();
void ShellUnbindContext();

// 1 when the program's context is the current one.
int ShellContextIsCurrent();

// Closes the main window; the program then ends with 0.
void ShellCloseWindow();

// Gives the window its small size about its centre, or the saved one back.
void ShellSetSmallWindow(int makeSmall);

// With the context bound outside a frame: whether the drawable's lower-left
// width x height pixels exist and hold what the GL draws there (on a real
// driver a covered part of a window may not: pixel ownership). Writes what
// was drawn into, and what is wrong with it, into text.
int ShellCheckSurface(int width, int height, char* text, int size);

// 1 when glReadPixels hands the drawable's rows top row first.
int ShellRowsTopFirst();

// What ShellSavePicture is handed: the picture of a scene that did not
// match (drawn, expected, where they differ), or a scene's drawn picture
// to keep as its expectation.
const int kPictureOfDifference = 0;
const int kPictureToExpect = 1;

// Saves an RGB picture, top row first, for the check scene name, where the
// user asked for such pictures; returns 1 with the file's path in path, or
// 0 when none was asked for or it could not be written (then path says why,
// or is empty).
int ShellSavePicture(int kind, const char* name, const unsigned char* rgb, int width, int height,
                     char* path, int size);

#endif
