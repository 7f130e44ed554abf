// The parts of the shell that need only POSIX, shared by the native shells:
// the millisecond tick and the line on standard output.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "state/shell.h"

Tick ShellTick()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long kNsPerMs = 1000000;
    unsigned long long ms = (unsigned long long)now.tv_sec * 1000u + (unsigned long long)(now.tv_nsec / kNsPerMs);
    return (Tick)ms;  // kept to 32 bits, so that it wraps as the Windows tick does
}

// Straight to the descriptor, so nothing waits in a buffer for the exit;
// a closed descriptor means the program was started without an output.
void ShellWriteLine(const char* text)
{
    if (fcntl(STDOUT_FILENO, F_GETFD) == -1)
        return;
    char line[1024];
    int length = snprintf(line, sizeof line, "%s\n", text);
    if (length >= (int)sizeof line)
        length = (int)sizeof line - 1;
    const char* rest = line;
    while (length > 0) {
        ssize_t written = write(STDOUT_FILENO, rest, (size_t)length);
        if (written <= 0)
            return;
        rest += written;
        length -= (int)written;
    }
}
