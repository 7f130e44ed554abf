// What quarble_bare is asked to do, checked before any window opens.
#ifndef QUARBLE_BARE_USAGE_H
#define QUARBLE_BARE_USAGE_H

// Returns -1 for a mode to run ("" for the plain timed run). For "-h" or
// "--help" prints the usage on standard output and returns 0; for any other
// word prints what is wrong and the usage on standard error and returns 2.
int AnswerBareArguments(const char* mode);

#endif
