// A picture as a Windows bitmap file: every system can show one, and
// writing it needs no library.
#ifndef QUARBLE_BMP_FILE_H
#define QUARBLE_BMP_FILE_H

// Writes an RGB picture, top row first, as a 24-bit BMP, whole or not at
// all; returns 1, or 0 with why (one line) when it could not be written.
int WriteBmpFile(const char* path, const unsigned char* rgb, int width, int height, char* why,
                 int size);

// Writes a check scene's picture as quarble-check-NAME.bmp in the working
// folder; returns 1 with that name in path, or 0 with path saying why not.
int SaveCheckBmp(const char* name, const unsigned char* rgb, int width, int height, char* path,
                 int size);

#endif
