/*
 * Turns an RGB picture into a 24-bit bitmap: the header is composed in memory, then each row is
 * reordered in a static buffer and written out padded. Everything goes through a WholeFile, so a
 * failed write leaves the target as it was. SaveCheckBmp only builds the file name and the message
 * around WriteBmpFile.
 */
#include "validate/bmp_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "state/whole_file.h"

// Little-endian whatever the machine, as the format has it.
static void PutLittle(unsigned char* at, unsigned int value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = (unsigned char)(value >> (8 * i));
}

static void FillHeader(unsigned char* header, int width, int height, unsigned int rowBytes)
{
    // The 54 bytes are a 14-byte file header and a 40-byte info header. Fields not set here must
    // already be zero, among them the compression field, where 0 means uncompressed.
    unsigned int imageBytes = rowBytes * (unsigned int)height;
    header[0] = 'B';
    header[1] = 'M';
    PutLittle(header + 2, 54 + imageBytes, 4);
    PutLittle(header + 10, 54, 4);
    PutLittle(header + 14, 40, 4);
    PutLittle(header + 18, (unsigned int)width, 4);
    PutLittle(header + 22, (unsigned int)height, 4);  // positive: bottom row first
    PutLittle(header + 26, 1, 2);
    PutLittle(header + 28, 24, 2);
    PutLittle(header + 34, imageBytes, 4);
}

int WriteBmpFile(const char* path, const unsigned char* rgb, int width, int height, char* why,
                 int size)
{
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
    // 16.
    unsigned int rowBytes = ((unsigned int)width * 3 + 3) & ~3u;
    unsigned char header[54] = {};
    FillHeader(header, width, height, rowBytes);
    static unsigned char row[4 * 1024 * 3];
    if ((size_t)rowBytes > sizeof row) {
        snprintf(why, (size_t)size, "a picture %d pixels wide is too wide", width);
        return 0;
    }
    static WholeFile whole;
    if (!BeginWholeFile(path, &whole, why, size))
        return 0;
    FILE* file = whole.file;
    errno = 0;
    int ok = fwrite(header, 1, sizeof header, file) == sizeof header;
    for (int y = height - 1; ok && y >= 0; --y) {
        const unsigned char* source = rgb + (size_t)y * width * 3;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = source[3 * x + 2];  // stored blue, green, red
            row[3 * x + 1] = source[3 * x + 1];
            row[3 * x + 2] = source[3 * x];
        }
        ok = fwrite(row, 1, rowBytes, file) == rowBytes;
    }
    if (!ok)
        snprintf(why, (size_t)size, "%s", strerror(errno ? errno : EIO));
    // Needed after a failed write too: it closes and removes the new file, and leaves the reason
    // set above in why.
    return EndWholeFile(path, &whole, ok, why, size);
}

int SaveCheckBmp(const char* name, const unsigned char* rgb, int width, int height, char* path,
                 int size)
{
    int length = snprintf(path, (size_t)size, "quarble-check-%s.bmp", name);
    // snprintf returns the length the whole name needs, so a length of size or more means it was
    // cut short.
    if (length <= 0 || length >= size) {
        snprintf(path, (size_t)size, "the scene's name is too long for a file name");
        return 0;
    }
    char why[200];
    if (WriteBmpFile(path, rgb, width, height, why, (int)sizeof why))
        return 1;
    snprintf(path, (size_t)size, "cannot write quarble-check-%s.bmp: %s", name, why);
    return 0;
}
