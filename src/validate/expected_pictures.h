// The pictures the check scenes are expected to draw, at half size, built
// into the program from res/check/ so that it checks with nothing beside it.
#ifndef QUARBLE_EXPECTED_PICTURES_H
#define QUARBLE_EXPECTED_PICTURES_H

struct ExpectedPicture {
    const char* name;           // the check scene's name
    int width;                  // pixels
    int height;                 // pixels
    const unsigned char* rgb;   // width x height RGB, top row first
};

extern const ExpectedPicture kExpectedPictures[];
extern const int kExpectedPictureCount;

#endif
