// What a build is: the program's version, the commit it was built from and
// the build type, for the run header and the native programs' --version.
#ifndef QUARBLE_BUILD_INFO_H
#define QUARBLE_BUILD_INFO_H

// "1.2.0", from the build's project version.
extern const char kQuarbleVersion[];

// The short hash of the sources' commit, or "unknown" (no git at build time).
extern const char kQuarbleCommit[];

// The build type the compiler ran with ("Release", "Debug"...), or "unknown".
extern const char kQuarbleBuildType[];

// Room for the version line with its NUL.
const int kVersionLineLength = 160;

// The line --version prints, without its newline: "quarble 1.2.0 (commit
// 1a2b3c4, Release build)" for program "quarble". Cut to fit size.
void FormatVersionLine(const char* program, char* text, int size);

#endif
