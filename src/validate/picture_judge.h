// Holding a drawn picture against the one expected of it. Conforming GLs
// rasterize edges and round lighting each their own way, so the judge
// compares pictures at half size (each pixel the mean of four) and counts
// only pixels off by more than a tolerance. Three counts, each with its own
// limit: pixels off by much (a GL that draws wrong moves whole areas); pixels
// off by a little (a filter, a mipmap level or a shading model that is not
// the one asked for changes a texture's or a face's shade all over it, by
// less than the first tolerance); and, in any small block, pixels off by
// much (one sphere missing is a few dozen pixels in one place, where a
// second rasterizer's differences lie one here and one there).
#ifndef QUARBLE_PICTURE_JUDGE_H
#define QUARBLE_PICTURE_JUDGE_H

// The most a half-size pixel's channel may be off, out of 255, and how
// many pixels in ten thousand may be off by more, per kind of judge.
const int kChannelTolerance = 48;
const int kAllowedCloseBasisPoints = 100;   // 1 %
const int kAllowedLinesBasisPoints = 800;   // 8 %
// The finer level, for the close judge only: lines differ by whole pixels.
const int kFineTolerance = 16;
const int kAllowedFineBasisPoints = 12;     // 0.12 %
// Blocks of kBlockEdge x kBlockEdge pixels, one every kBlockStep pixels
// each way (so that a patch across a block's edge lies inside another), may
// each hold this many pixels off by more than kBlockTolerance.
const int kBlockEdge = 8;
const int kBlockStep = 4;
const int kBlockTolerance = 32;
const int kAllowedInBlock = 4;
// The overlay's line lies in the bottom-left corner: this share of the
// width and height is left to it, and must hold this many lit pixels.
const int kOverlayBoxWidthPercent = 45;
const int kOverlayBoxHeightPercent = 20;
const int kOverlayInkLevel = 64;
const int kOverlayInkPixels = 4;

struct PictureVerdict {
    int pixels;       // pixels judged (those of the overlay's box not among them)
    int off;          // of those, pixels off by more than the tolerance
    int allowed;      // the most that may be off
    int largest;      // the largest difference of any channel, 0-255
    int fineOff;      // pixels off by more than the finer level; -1: not judged
    int fineAllowed;  // the most that may be
    int blockOff;     // the most in one block off by more than its level; -1: not judged
    int ink;          // lit pixels in the overlay's box; -1 where there is none
    int match;        // 1: the picture is as expected
};

// Averages each 2 x 2 block of an RGB picture (width and height even) into
// half, which is width / 2 x height / 2.
void HalvePicture(const unsigned char* rgb, int width, int height, unsigned char* half);

// Reverses the order of the rows of an RGB picture in place.
void FlipRows(unsigned char* rgb, int width, int height);

// Judges drawn against expected, both RGB, top row first, width x height.
void JudgePicture(const unsigned char* drawn, const unsigned char* expected, int width, int height,
                  int judge, PictureVerdict* verdict);

// Lays drawn, expected and a map of where they differ (white: off by more
// than the tolerance, light grey: by more than the finer level, dark grey:
// off at all) side by side into picture, which is 3 * width x height.
void ComposeDifference(const unsigned char* drawn, const unsigned char* expected, int width,
                       int height, unsigned char* picture);

#endif
