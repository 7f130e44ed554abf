/*
 * Compares a drawn picture with its expectation and decides whether they match. The caller brings
 * the drawn picture to top row first and halves it, and JudgePicture then counts the pixels beyond
 * each tolerance and fills in the verdict. Solid scenes must also pass a finer tolerance and a
 * limit for each block, which catches damage gathered in one spot that the whole picture's
 * allowance would absorb. ComposeDifference shows a mismatch as a picture.
 */
#include "validate/picture_judge.h"

#include <cstring>

#include "validate/check_scenes.h"

void HalvePicture(const unsigned char* rgb, int width, int height, unsigned char* half)
{
    int halfWidth = width / 2;
    for (int y = 0; y < height / 2; ++y) {
        const unsigned char* top = rgb + (size_t)(2 * y) * width * 3;
        const unsigned char* bottom = top + (size_t)width * 3;
        unsigned char* out = half + (size_t)y * halfWidth * 3;
        for (int x = 0; x < halfWidth; ++x) {
            for (int c = 0; c < 3; ++c) {
                // Averages a 2x2 square; adding 2 rounds to the nearest: 10 + 11 + 11 + 11 = 43
                // gives 45 / 4 = 11, where 43 / 4 would give 10. An odd last column or row is
                // dropped.
                int sum = top[6 * x + c] + top[6 * x + 3 + c] + bottom[6 * x + c] +
                          bottom[6 * x + 3 + c];
                out[3 * x + c] = (unsigned char)((sum + 2) / 4);
            }
        }
    }
}

void FlipRows(unsigned char* rgb, int width, int height)
{
    unsigned char row[kCheckMaxWidth * 3];
    size_t stride = (size_t)width * 3;
    // The buffer holds one row of the widest check picture; a wider picture is left unflipped.
    if (stride > sizeof row)
        return;
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* a = rgb + (size_t)y * stride;
        unsigned char* b = rgb + (size_t)(height - 1 - y) * stride;
        memcpy(row, a, stride);
        memcpy(a, b, stride);
        memcpy(b, row, stride);
    }
}

static int Difference(const unsigned char* a, const unsigned char* b)
{
    // The worst channel counts, not the sum: (10, 20, 30) against (12, 20, 25) gives 5.
    int largest = 0;
    for (int c = 0; c < 3; ++c) {
        int d = a[c] > b[c] ? a[c] - b[c] : b[c] - a[c];
        if (d > largest)
            largest = d;
    }
    return largest;
}

static int InOverlayBox(int x, int y, int width, int height)
{
    // The box sits in the lower-left corner, while y counts from the top, hence height - 1 - y.
    // Multiplying both sides by 100 keeps the percentages in whole numbers.
    return x * 100 < width * kOverlayBoxWidthPercent &&
           (height - 1 - y) * 100 < height * kOverlayBoxHeightPercent;
}

static int IsInk(const unsigned char* p)
{
    return p[0] > kOverlayInkLevel || p[1] > kOverlayInkLevel || p[2] > kOverlayInkLevel;
}

// The most pixels off by more than kBlockTolerance in any one block; the
// overlay's box, judged apart, is left out. Blocks at the right and bottom
// edges are cut short by the picture.
static int MostOffInABlock(const unsigned char* drawn, const unsigned char* expected, int width,
                           int height, int judge)
{
    int most = 0;
    for (int top = 0; top < height; top += kBlockStep) {
        for (int left = 0; left < width; left += kBlockStep) {
            int off = 0;
            for (int y = top; y < top + kBlockEdge && y < height; ++y) {
                for (int x = left; x < left + kBlockEdge && x < width; ++x) {
                    if (judge == kJudgeOverlay && InOverlayBox(x, y, width, height))
                        continue;
                    size_t at = ((size_t)y * width + x) * 3;
                    off += Difference(drawn + at, expected + at) > kBlockTolerance;
                }
            }
            if (off > most)
                most = off;
        }
    }
    return most;
}

void JudgePicture(const unsigned char* drawn, const unsigned char* expected, int width, int height,
                  int judge, PictureVerdict* verdict)
{
    memset(verdict, 0, sizeof *verdict);
    // -1 marks a figure that was not judged, and the report leaves it out.
    verdict->ink = judge == kJudgeOverlay ? 0 : -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t at = ((size_t)y * width + x) * 3;
            // The overlay's words are each shell's own font, so only their presence is judged.
            if (judge == kJudgeOverlay && InOverlayBox(x, y, width, height)) {
                verdict->ink += IsInk(drawn + at);
                // Skipped before pixels is counted, so the allowance is a share of the pixels
                // outside the box only.
                continue;
            }
            int d = Difference(drawn + at, expected + at);
            verdict->pixels += 1;
            verdict->off += d > kChannelTolerance;
            verdict->fineOff += d > kFineTolerance;
            if (d > verdict->largest)
                verdict->largest = d;
        }
    }
    int basisPoints = judge == kJudgeLines ? kAllowedLinesBasisPoints : kAllowedCloseBasisPoints;
    const int kBasisPointsInAll = 10000;
    // Rounds down: each basis point of 9520 pixels (112x85) is worth 0.952 of a pixel, so a single
    // one would allow none.
    verdict->allowed = verdict->pixels * basisPoints / kBasisPointsInAll;
    verdict->match = verdict->off <= verdict->allowed &&
                     (judge != kJudgeOverlay || verdict->ink >= kOverlayInkPixels);
    // Line scenes are settled by the count above alone, as their edges may rightly differ between
    // GLs.
    if (judge == kJudgeLines) {
        verdict->fineOff = -1;
        verdict->blockOff = -1;
        return;
    }
    verdict->fineAllowed = verdict->pixels * kAllowedFineBasisPoints / kBasisPointsInAll;
    verdict->blockOff = MostOffInABlock(drawn, expected, width, height, judge);
    verdict->match = verdict->match && verdict->fineOff <= verdict->fineAllowed &&
                     verdict->blockOff <= kAllowedInBlock;
}

void ComposeDifference(const unsigned char* drawn, const unsigned char* expected, int width,
                       int height, unsigned char* picture)
{
    size_t stride = (size_t)width * 3;
    for (int y = 0; y < height; ++y) {
        // Each output row is three picture rows long: drawn, expected, then the grey map. At a
        // width of 112 that is 3 * 336 = 1008 bytes, which picture must have room for on every
        // row.
        unsigned char* row = picture + (size_t)y * stride * 3;
        memcpy(row, drawn + y * stride, stride);
        memcpy(row + stride, expected + y * stride, stride);
        unsigned char* map = row + 2 * stride;
        for (int x = 0; x < width; ++x) {
            int d = Difference(drawn + y * stride + 3 * x, expected + y * stride + 3 * x);
            // The larger tolerance is tested first, so white marks the pixels counted in off; the
            // darkest grey marks differences within both tolerances.
            unsigned char level = d > kChannelTolerance ? 255 : d > kFineTolerance ? 160 : d > 0 ? 64 : 0;
            map[3 * x] = map[3 * x + 1] = map[3 * x + 2] = level;
        }
    }
}
