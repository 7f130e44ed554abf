// What the portable code asks of the system it runs on: clocks, standard
// output, saved pictures, the end of the program, and the shell's own part of
// the state. Each shell (the Win32 program, the X11 program, the off-screen
// program) defines all of these once; the build links one shell. The GL
// binding is in shell_gl.h, the window in shell_window.h. Everything here
// runs on the program's one thread.
#ifndef QUARBLE_SHELL_H
#define QUARBLE_SHELL_H

// Milliseconds, unsigned 32-bit: differences stay right across the wrap.
typedef unsigned int Tick;

// The shell's part of the state, defined by each shell in a header of its
// own (win32/win32_state.h, x11/x11_state.h, offscreen/offscreen_state.h):
// the portable code only hands it on, so it is compiled once for every
// shell of a system.
struct ShellState;
extern ShellState shellState;

// Puts the shell's part of the state back to its defaults (ResetDemoState).
void ShellResetState();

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

// Writes text and a newline to standard output at once, if the program was
// started with one; does nothing otherwise. (The native programs always
// have one: a closed one counts as lost, see ShellOutputFailed.)
void ShellWriteLine(const char* text);

// Whether a line of ShellWriteLine's was lost (a full device, a reader that
// went away): 0 when every line went out, else 1 with why in one line.
int ShellOutputFailed(char* why, int size);

// Ends the program as closing its window does (Esc, the menu); it then ends
// with 0.
void ShellQuit();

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
