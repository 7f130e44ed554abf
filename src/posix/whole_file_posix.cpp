// Whole files on POSIX: mkstemp beside the target, then rename, which
// replaces the target in one step.
#include "state/whole_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

// The new file being written, so that a signal that ends the program (Ctrl-C,
// a kill, the time limit's alarm) takes it along rather than leave half a
// file beside the target. Only read in the handler, which may only unlink.
static char pendingTemporary[kWholeFilePath];
static volatile sig_atomic_t pending = 0;
static const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGALRM};
static struct sigaction previousActions[sizeof kEndingSignals / sizeof kEndingSignals[0]];

static void RemovePendingWholeFile()
{
    if (pending)
        unlink(pendingTemporary);
    pending = 0;
}

static int SignalIndex(int signal)
{
    for (int i = 0; i < (int)(sizeof kEndingSignals / sizeof kEndingSignals[0]); ++i)
        if (kEndingSignals[i] == signal)
            return i;
    return -1;
}

// Removes the new file, then lets the signal do what it did before: the
// program's own handler (the time limit's), or the default end.
static void OnEndingSignal(int signal)
{
    RemovePendingWholeFile();
    int i = SignalIndex(signal);
    if (i < 0)
        return;
    sigaction(signal, &previousActions[i], nullptr);
    raise(signal);
}

static void WatchEndingSignals(const char* temporary)
{
    snprintf(pendingTemporary, sizeof pendingTemporary, "%s", temporary);
    pending = 1;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < (int)(sizeof kEndingSignals / sizeof kEndingSignals[0]); ++i)
        sigaction(kEndingSignals[i], &action, &previousActions[i]);
}

static void StopWatching()
{
    pending = 0;
    for (int i = 0; i < (int)(sizeof kEndingSignals / sizeof kEndingSignals[0]); ++i)
        sigaction(kEndingSignals[i], &previousActions[i], nullptr);
}

// The file a write to path replaces: path itself, or for a symbolic link the
// file it leads to, so that the link stays a link. 0 with why where there is
// nothing a file may be written over.
static int ResolveTarget(const char* path, char* target, int size, char* why, int whySize)
{
    struct stat there;
    if (lstat(path, &there) != 0 || !S_ISLNK(there.st_mode)) {
        if (stat(path, &there) == 0 && !S_ISREG(there.st_mode)) {
            snprintf(why, (size_t)whySize, "it is not a regular file");
            return 0;
        }
        snprintf(target, (size_t)size, "%s", path);
        return 1;
    }
    char resolved[PATH_MAX];
    if (!realpath(path, resolved)) {
        snprintf(why, (size_t)whySize, "it is a symbolic link that leads to no file (%s)",
                 strerror(errno));
        return 0;
    }
    if (stat(resolved, &there) != 0 || !S_ISREG(there.st_mode)) {
        snprintf(why, (size_t)whySize, "it is a symbolic link to what is not a regular file");
        return 0;
    }
    if (snprintf(target, (size_t)size, "%s", resolved) >= size) {
        snprintf(why, (size_t)whySize, "the path is too long");
        return 0;
    }
    return 1;
}

// A short name in the target's folder: a long file name plus a suffix could
// pass the system's limit on a name where the target's own does not.
static int TemporaryBeside(const char* target, char* temporary, int size)
{
    const char* slash = strrchr(target, '/');
    int folder = slash ? (int)(slash - target) + 1 : 0;
    return snprintf(temporary, (size_t)size, "%.*s.quarble-XXXXXX", folder, target) < size;
}

int BeginWholeFile(const char* path, WholeFile* whole, char* why, int size)
{
    whole->file = nullptr;
    if (!ResolveTarget(path, whole->target, (int)sizeof whole->target, why, size))
        return 0;
    if (!TemporaryBeside(whole->target, whole->temporary, (int)sizeof whole->temporary)) {
        snprintf(why, (size_t)size, "the path is too long");
        return 0;
    }
    int descriptor = mkstemp(whole->temporary);
    if (descriptor < 0) {
        snprintf(why, (size_t)size, "%s", strerror(errno));
        return 0;
    }
    WatchEndingSignals(whole->temporary);
    // The new file gets the permissions any program's new file gets, not
    // mkstemp's owner-only ones.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    whole->file = fdopen(descriptor, "wb");
    if (!whole->file) {
        snprintf(why, (size_t)size, "%s", strerror(errno));
        close(descriptor);
        unlink(whole->temporary);
        StopWatching();
        return 0;
    }
    return 1;
}

int EndWholeFile(const char*, WholeFile* whole, int written, char* why, int size)
{
    int cause = 0;
    if (written && (fflush(whole->file) != 0 || ferror(whole->file)))
        cause = errno ? errno : EIO;
    if (fclose(whole->file) != 0 && written && cause == 0)
        cause = errno;
    whole->file = nullptr;
    if (written && cause == 0 && rename(whole->temporary, whole->target) != 0)
        cause = errno;
    if (!(written && cause == 0))
        unlink(whole->temporary);
    StopWatching();
    if (written && cause == 0)
        return 1;
    if (cause != 0)
        snprintf(why, (size_t)size, "%s", strerror(cause));
    return 0;
}
