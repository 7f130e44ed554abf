// The grey-and-white checker texture and sphere mapping.
#ifndef QUARBLE_TEXTURE_H
#define QUARBLE_TEXTURE_H

const int kCheckerSize = 64;
const int kCheckerSquare = 8;

// Fills a kCheckerSize x kCheckerSize RGBA image.
void BuildCheckerImage(unsigned char* image);

// Loads the image on the first call, then sets every texture parameter for mode 1 or 2.
void SetupTexture(int mode);

#endif
