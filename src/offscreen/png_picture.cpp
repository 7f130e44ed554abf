#include "offscreen/png_picture.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state/demo_state.h"

static void DescribeImage(png_image* image, int width, int height)
{
    memset(image, 0, sizeof *image);
    image->version = PNG_IMAGE_VERSION;
    image->width = (png_uint_32)width;
    image->height = (png_uint_32)height;
    image->format = PNG_FORMAT_RGB;
}

// Only a regular file is replaced: a picture asked to be written over a
// device or a folder is refused, and what is there stays.
static int RefusedTarget(const char* path, char* message, int size)
{
    struct stat there;
    if (stat(path, &there) != 0 || S_ISREG(there.st_mode))
        return 0;
    snprintf(message, (size_t)size, "cannot write the picture %s: it is not a regular file", path);
    return 1;
}

// The picture appears whole or not at all: it is written into a new file
// beside path, which is renamed over path once complete. A failure removes
// only that new file, never path, and says why. (libpng's own file writer
// removes the path it was given when a write fails.)
static int WriteWhole(const char* path, png_image* image, const void* rows, png_int_32 rowStep,
                      char* message, int size)
{
    if (RefusedTarget(path, message, size))
        return 0;
    char temporary[4096];
    if (snprintf(temporary, sizeof temporary, "%s.XXXXXX", path) >= (int)sizeof temporary) {
        snprintf(message, (size_t)size, "cannot write the picture %s: the path is too long", path);
        return 0;
    }
    int descriptor = mkstemp(temporary);
    if (descriptor < 0) {
        snprintf(message, (size_t)size, "cannot write the picture %s: %s", path, strerror(errno));
        return 0;
    }
    // A new file gets the permissions any program's new file gets.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        int cause = errno;
        close(descriptor);
        unlink(temporary);
        snprintf(message, (size_t)size, "cannot write the picture %s: %s", path, strerror(cause));
        return 0;
    }
    errno = 0;
    int written = png_image_write_to_stdio(image, file, 0, rows, rowStep, nullptr);
    int cause = errno;
    if (fflush(file) != 0 && written) {
        written = 0;
        cause = errno;
    }
    if (fclose(file) != 0 && written) {
        written = 0;
        cause = errno;
    }
    if (written && rename(temporary, path) != 0) {
        written = 0;
        cause = errno;
    }
    if (!written) {
        unlink(temporary);
        if (cause != 0)
            snprintf(message, (size_t)size, "cannot write the picture %s: %s", path, strerror(cause));
        else
            snprintf(message, (size_t)size, "cannot write the picture %s: %s", path, image->message);
    }
    return written;
}

int WritePngFile(const char* path, const unsigned char* rgb, int width, int height, char* message,
                 int size)
{
    png_image image;
    DescribeImage(&image, width, height);
    return WriteWhole(path, &image, rgb, width * 3, message, size);
}

int SavePicture(const char* path, char* message, int size)
{
    int width = demo.clientWidth;
    int height = demo.clientHeight;
    size_t stride = (size_t)width * 3;
    unsigned char* pixels = (unsigned char*)malloc(stride * (size_t)height);
    if (!pixels) {
        snprintf(message, (size_t)size, "no memory for a %dx%d picture", width, height);
        return 0;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    png_image image;
    DescribeImage(&image, width, height);
    // With the origin at the bottom GL's rows run bottom up, a PNG's top
    // down: a negative stride turns them.
    png_int_32 rowStep = demo.shell.topOrigin ? (png_int_32)stride : -(png_int_32)stride;
    int written = WriteWhole(path, &image, pixels, rowStep, message, size);
    free(pixels);
    return written;
}
