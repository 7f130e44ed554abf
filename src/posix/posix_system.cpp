// The parts of the shell that need only POSIX, shared by the native shells:
// the millisecond tick and the line on standard output.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "posix/standard_output.h"
#include "state/shell.h"

Tick ShellTick()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long kNsPerMs = 1000000;
    unsigned long long ms = (unsigned long long)now.tv_sec * 1000u + (unsigned long long)(now.tv_nsec / kNsPerMs);
    return (Tick)ms;  // kept to 32 bits, so that it wraps as the Windows tick does
}

// The cause of the first line that could not be written; 0 while none.
static int lostOutput = 0;

void HoldStandardOutputPlace()
{
    for (int slot = STDIN_FILENO; slot <= STDERR_FILENO; ++slot) {
        if (fcntl(slot, F_GETFD) != -1)
            continue;
        if (slot == STDOUT_FILENO)
            lostOutput = EBADF;
        // The lowest free descriptor is the closed one itself.
        int placeholder = open("/dev/null", slot == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (placeholder >= 0 && placeholder != slot) {
            dup2(placeholder, slot);
            close(placeholder);
        }
    }
}

// Straight to the descriptor, so nothing waits in a buffer for the exit. A
// line that cannot go out (a closed descriptor, a full device, a reader
// gone) is remembered: results that nobody received are a failure.
void ShellWriteLine(const char* text)
{
    if (lostOutput == EBADF)
        return;
    char line[1024];
    int length = snprintf(line, sizeof line, "%s\n", text);
    if (length >= (int)sizeof line)
        length = (int)sizeof line - 1;
    const char* rest = line;
    while (length > 0) {
        ssize_t written = write(STDOUT_FILENO, rest, (size_t)length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (lostOutput == 0)
                lostOutput = written < 0 ? errno : EIO;
            return;
        }
        rest += written;
        length -= (int)written;
    }
}

int ShellOutputFailed(char* why, int size)
{
    if (lostOutput == 0)
        return 0;
    snprintf(why, (size_t)size, "lines for standard output could not be written: %s",
             strerror(lostOutput));
    return 1;
}
