/*
 * Writes 8-bit RGB PNG files through libpng's simplified API, from an array the caller passes or
 * from the framebuffer bound for reading. Both routes fill in the same image description, and the
 * row step they give libpng tells it at which end of the buffer the top row lies.
 */
#include "offscreen/png_picture.h"

#include <png.h>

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

int WritePngFile(const char* path, const unsigned char* rgb, int width, int height, char* message,
                 int size)
{
    png_image image;
    DescribeImage(&image, width, height);
    if (!png_image_write_to_file(&image, path, 0, rgb, width * 3, nullptr)) {
        snprintf(message, (size_t)size, "cannot write the picture %s: %s", path, image.message);
        return 0;
    }
    return 1;
}

int SavePicture(const char* path, char* message, int size)
{
    int width = demo.clientWidth;
    int height = demo.clientHeight;
    // Rows lie in the buffer without padding, which is why the pack alignment has to be 1 before
    // the read. With an alignment of 4, a picture 5 pixels wide would get 16-byte rows where 15
    // were reserved.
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
    int written = png_image_write_to_file(&image, path, 0, pixels, rowStep, nullptr);
    // libpng's error text sits inside image, so the pixels can go before the result is looked at.
    free(pixels);
    if (!written) {
        snprintf(message, (size_t)size, "cannot write the picture %s: %s", path, image.message);
        return 0;
    }
    return 1;
}
