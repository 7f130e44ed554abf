// A picture as a Windows bitmap file: every system can show one, and
// writing it needs no library.
#ifndef QUARBLE_BMP_FILE_H
#define QUARBLE_BMP_FILE_H

// Writes an RGB picture, top row first, as a 24-bit BMP; returns 1, or 0
// when the file could not be written.
int WriteBmpFile(const char* path, const unsigned char* rgb, int width, int height);

#endif
