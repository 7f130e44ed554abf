// Whole files on Windows: a new file of a name of this process's own beside
// the target, then MoveFileEx, which replaces the target.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

#include "state/whole_file.h"

// Call this directly after the failed call, because another Windows call in between may replace
// the error code.
static void SayWindowsError(const char* what, char* why, int size)
{
    snprintf(why, (size_t)size, "%s (Windows error %lu)", what, (unsigned long)GetLastError());
}

// On 1 the caller writes to whole->file and then calls EndWholeFile; on 0 whole->file is null, why
// holds the reason and no temporary file remains.
int BeginWholeFile(const char* path, WholeFile* whole, char* why, int size)
{
    whole->file = nullptr;
    DWORD attributes = GetFileAttributesA(path);
    // A target that does not exist yet gives INVALID_FILE_ATTRIBUTES and is accepted.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
        snprintf(why, (size_t)size, "it is not a regular file");
        return 0;
    }
    // The counter keeps names apart within one process: for out.bmp, process 1234 first gets
    // out.bmp.1234-1.tmp.
    static unsigned counter = 0;
    if (snprintf(whole->temporary, sizeof whole->temporary, "%s.%lu-%u.tmp", path,
                 (unsigned long)GetCurrentProcessId(), ++counter) >= (int)sizeof whole->temporary) {
        snprintf(why, (size_t)size, "the path is too long");
        return 0;
    }
    // CREATE_NEW fails rather than overwrite a file that already has this name.
    HANDLE handle = CreateFileA(whole->temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SayWindowsError("cannot make a new file beside it", why, size);
        return 0;
    }
    int descriptor = _open_osfhandle((intptr_t)handle, _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        DeleteFileA(whole->temporary);
        snprintf(why, (size_t)size, "%s", strerror(errno));
        return 0;
    }
    // Ownership moves up at each step: the descriptor owns the handle, then the stream owns the
    // descriptor. Only the outermost owner is closed, or the handle would be closed twice.
    whole->file = _fdopen(descriptor, "wb");
    if (!whole->file) {
        _close(descriptor);
        DeleteFileA(whole->temporary);
        snprintf(why, (size_t)size, "%s", strerror(errno));
        return 0;
    }
    return 1;
}

// A zero written means the caller gives up: the temporary file is closed and deleted, the target
// stays as it was, and 0 is returned with why untouched.
int EndWholeFile(const char* path, WholeFile* whole, int written, char* why, int size)
{
    int failed = 0;
    // ferror also catches a write that failed earlier, when errno may since be 0; EIO then stands
    // in.
    if (written && (fflush(whole->file) != 0 || ferror(whole->file))) {
        snprintf(why, (size_t)size, "%s", strerror(errno ? errno : EIO));
        failed = 1;
    }
    // Closed in every case, since the file was opened without sharing and could be neither moved
    // nor deleted while open.
    if (fclose(whole->file) != 0 && written && !failed) {
        snprintf(why, (size_t)size, "%s", strerror(errno));
        failed = 1;
    }
    whole->file = nullptr;
    if (written && !failed &&
        !MoveFileExA(whole->temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        SayWindowsError("cannot put the new file in its place", why, size);
        failed = 1;
    }
    if (written && !failed)
        return 1;
    DeleteFileA(whole->temporary);
    return 0;
}
