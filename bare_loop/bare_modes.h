// The switches that hold the bare frame against the program's, one phase
// at a time (bare_ab.cpp, bare_steps.cpp, bare_check.cpp). Each prints its
// lines for the phase and returns 0 once the window is closing.
#ifndef QUARBLE_BARE_MODES_H
#define QUARBLE_BARE_MODES_H

#include "bare_frame.h"

// "-ab": the two frames in turn, their rates and CPU time per frame.
int CompareInPhase(const Phase& phase);

// "-steps": the bare frame with each of the program's steps added.
int StepsInPhase(const Phase& phase);

// Frames per variant and phase for "-steps": 1 up to the most it keeps.
void SetStepRounds(int rounds);

// "-check": the same animation drawn by both, their pictures compared.
int CheckSamePictures(const Phase& phase);

// "-vs A B [C]": two or three configurations of the program's own frame,
// each a phase name (display_list, vertex_arrays, sphere_map) with keys to
// press after it (":KEYS"), drawn in turn frame by frame; prints each one's
// rate and each one's ratio to the first with a 95 % interval. 0 when done,
// 1 when the window closed, 2 for words that name no configuration.
int CompareConfigurations(const char* const* words, int wordCount, const Phase* phases,
                          int phaseCount);

#endif
