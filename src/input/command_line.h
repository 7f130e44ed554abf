// The start-up switches.
#ifndef QUARBLE_COMMAND_LINE_H
#define QUARBLE_COMMAND_LINE_H

#include "state/escaped_text.h"

const int kTokenBufferSize = 200;

// The switch whose next word names the frame logs' files.
const char kFrameLogSwitch[] = "--frame-log";

// Reads "-b", "-B", "-q", "--validate", "--vsync" and "--frame-log NAME"
// (NAME in double quotes where it holds spaces) from space-separated
// tokens; ignores anything else.
void ParseCommandLine(const char* text);

// The frame log's name as the word after its switch (null: there was none);
// one that cannot be taken leaves demo.frameLogFailed set, saying why.
void TakeFrameLogName(const char* name);

// Appends to list (size bytes, NUL-terminated, cut short when full) each
// token of text that ParseCommandLine ignores, after a space when list
// already holds one: what the native program tells its user it ignored.
void ListIgnoredTokens(const char* text, char* list, int size);


#endif
