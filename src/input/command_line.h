// The three start-up switches.
#ifndef QUARBLE_COMMAND_LINE_H
#define QUARBLE_COMMAND_LINE_H

const int kTokenBufferSize = 200;

// Reads "-b", "-B" and "-q" from space-separated tokens; ignores anything else.
void ParseCommandLine(const char* text);

#endif
