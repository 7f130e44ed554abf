// Whole files on POSIX: mkstemp beside the target, then rename, which
// replaces the target in one step.
#include "state/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

int BeginWholeFile(const char* path, WholeFile* whole, char* why, int size)
{
    whole->file = nullptr;
    struct stat there;
    if (stat(path, &there) == 0 && !S_ISREG(there.st_mode)) {
        snprintf(why, (size_t)size, "it is not a regular file");
        return 0;
    }
    if (snprintf(whole->temporary, sizeof whole->temporary, "%s.XXXXXX", path) >=
        (int)sizeof whole->temporary) {
        snprintf(why, (size_t)size, "the path is too long");
        return 0;
    }
    int descriptor = mkstemp(whole->temporary);
    if (descriptor < 0) {
        snprintf(why, (size_t)size, "%s", strerror(errno));
        return 0;
    }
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
        return 0;
    }
    return 1;
}

int EndWholeFile(const char* path, WholeFile* whole, int written, char* why, int size)
{
    int cause = 0;
    if (written && (fflush(whole->file) != 0 || ferror(whole->file)))
        cause = errno ? errno : EIO;
    if (fclose(whole->file) != 0 && written && cause == 0)
        cause = errno;
    whole->file = nullptr;
    if (written && cause == 0 && rename(whole->temporary, path) != 0)
        cause = errno;
    if (written && cause == 0)
        return 1;
    unlink(whole->temporary);
    if (cause != 0)
        snprintf(why, (size_t)size, "%s", strerror(cause));
    return 0;
}
