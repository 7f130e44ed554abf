// The bare drawing loop's portable part, which each window system's part
// (bare_win32.cpp, bare_x11.cpp) runs once its window and context are made.
#ifndef QUARBLE_BARE_LOOP_H
#define QUARBLE_BARE_LOOP_H

// Runs what the switch asks for (see bare_loop.cpp; words: the wordCount
// words after it) in the window whose client size is given, with its context
// current; prints the results on standard output. Returns 0, 1 when the
// window closed before the end, 2 when the words make no sense.
int RunBareLoop(const char* mode, const char* const* words, int wordCount, int clientWidth,
                int clientHeight);

#endif
