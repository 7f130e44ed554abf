// A file that appears whole or not at all: written into a new file of its
// own beside the target, which takes the target's place only once complete.
// A failure removes only that new file, never the target. Each platform
// supplies these (posix/whole_file_posix.cpp, win32/whole_file_win32.cpp).
#ifndef QUARBLE_WHOLE_FILE_H
#define QUARBLE_WHOLE_FILE_H

#include <cstdio>

const int kWholeFilePath = 4096;

struct WholeFile {
    FILE* file;                         // the new file, open for writing
    char temporary[kWholeFilePath];     // its name
    char target[kWholeFilePath];        // the file it replaces: the path, or where its link leads
};

// Opens the new file beside path. Returns 1, or 0 with why (one line, the
// system's reason) when it cannot, or when something that is not a regular
// file is at path: a device or a folder is never written over. A symbolic
// link stays: the file it leads to is the one replaced. A signal that ends
// the program while the file is written removes the new file.
int BeginWholeFile(const char* path, WholeFile* whole, char* why, int size);

// Closes the new file and puts it in path's place when written is 1 and
// every write reached it; else removes it, leaving path as it was. Returns
// 1, or 0 with why (when written was 0, why is left to the caller).
int EndWholeFile(const char* path, WholeFile* whole, int written, char* why, int size);

#endif
