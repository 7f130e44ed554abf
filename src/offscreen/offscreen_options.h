// The off-screen program's command line: the three switches of the others,
// and what a window would otherwise give (size, keys) or a user would do
// (save the picture, stop a run that does not end).
#ifndef QUARBLE_OFFSCREEN_OPTIONS_H
#define QUARBLE_OFFSCREEN_OPTIONS_H

const int kOptionsRun = 0;      // go on and run
const int kOptionsHelp = 1;     // --help was asked for
const int kOptionsVersion = 2;  // --version was asked for
const int kOptionsError = 3;    // message says what is wrong

// Room for what --help prints, with some to spare.
const int kOffscreenUsageLength = 4096;

// What --help prints, made from the same table of options the parser reads;
// cut short in a text shorter than kOffscreenUsageLength.
void FormatOffscreenUsage(char* text, int size);

// Reads argv into the shell's record (and -b, -B, -q into demo as the other
// programs do). Unlike theirs, an unknown word is an error: nobody watches
// this program to notice a switch that did nothing.
int ParseOffscreenOptions(int argc, char** argv, char* message, int size);

#endif
