// The last frame as a PNG file.
#ifndef QUARBLE_PNG_PICTURE_H
#define QUARBLE_PNG_PICTURE_H

// Reads the framebuffer (demo.clientWidth x clientHeight) and writes it to
// path as an 8-bit RGB PNG, top row first. Returns 1, or 0 with one line in
// message.
int SavePicture(const char* path, char* message, int size);

// Writes an RGB picture, top row first, to path as a PNG. Returns 1, or 0
// with one line in message.
int WritePngFile(const char* path, const unsigned char* rgb, int width, int height, char* message,
                 int size);

#endif
