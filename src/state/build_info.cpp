#include "state/build_info.h"

#include <cstdio>

#include "quarble_commit.h"
#include "quarble_version.h"

// The build names its type on this file's command line; one built by other
// means has none.
#ifndef QUARBLE_BUILD_TYPE
#define QUARBLE_BUILD_TYPE "unknown"
#endif

const char kQuarbleVersion[] = QUARBLE_VERSION_TEXT;
const char kQuarbleCommit[] = QUARBLE_COMMIT;
const char kQuarbleBuildType[] = QUARBLE_BUILD_TYPE;

void FormatVersionLine(const char* program, char* text, int size)
{
    snprintf(text, (size_t)size, "%s %s (commit %s, %s build)", program, kQuarbleVersion,
             kQuarbleCommit, kQuarbleBuildType);
}
