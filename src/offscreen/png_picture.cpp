#include "offscreen/png_picture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state/demo_state.h"
#include "state/escaped_text.h"
#include "state/whole_file.h"
#include "offscreen/offscreen_state.h"

static void DescribeImage(png_image* image, int width, int height)
{
    memset(image, 0, sizeof *image);
    image->version = PNG_IMAGE_VERSION;
    image->width = (png_uint_32)width;
    image->height = (png_uint_32)height;
    image->format = PNG_FORMAT_RGB;
}

// What a failed write says: the path as the user gave it, on one line.
static void SayCannotWrite(const char* path, const char* why, char* message, int size)
{
    char shown[kPathLength];
    EscapeWords(path, shown, (int)sizeof shown);
    snprintf(message, (size_t)size, "cannot write the picture %s: %s", shown, why);
}

// The picture appears whole or not at all (libpng's own file writer
// removes the path it was given when a write fails).
static int WriteWhole(const char* path, png_image* image, const void* rows, png_int_32 rowStep,
                      char* message, int size)
{
    static WholeFile whole;
    char why[kFaultLineLength];
    if (!BeginWholeFile(path, &whole, why, (int)sizeof why)) {
        SayCannotWrite(path, why, message, size);
        return 0;
    }
    errno = 0;
    int written = png_image_write_to_stdio(image, whole.file, 0, rows, rowStep, nullptr);
    if (!written)
        snprintf(why, sizeof why, "%s", errno ? strerror(errno) : image->message);
    if (EndWholeFile(path, &whole, written, why, (int)sizeof why))
        return 1;
    SayCannotWrite(path, why, message, size);
    return 0;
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
    png_int_32 rowStep = demo.shell->topOrigin ? (png_int_32)stride : -(png_int_32)stride;
    int written = WriteWhole(path, &image, pixels, rowStep, message, size);
    free(pixels);
    return written;
}
