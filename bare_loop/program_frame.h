// The program's own frame code run in the bare loop's window and context,
// for the switches that hold the program's frame against the bare one.
#ifndef QUARBLE_PROGRAM_FRAME_H
#define QUARBLE_PROGRAM_FRAME_H

#include "bare_frame.h"

// Hands this window, context and client size to the program's frame code
// (the window's creation already set the GL up as the program's does).
void PrepareProgramPath();

// The settings the long benchmark has made by the time it times the phase,
// made by its own set-up of each phase up to this one, in order.
void SetUpPhaseSettings(const Phase& phase);

// Those settings, held in the phase's measuring state with an end that
// never comes.
void ConfigureProgramPhase(const Phase& phase);

// One frame by the program's own AdvanceFrame and PaintFrame; 0 once the
// window is closing.
int RunProgramFrame();

// Takes back the state the bare loop sets once per phase, after a program frame.
void RestoreBareState();

// Puts the bare loop's animation where the program's is.
void TakeProgramAnimation();

#endif
