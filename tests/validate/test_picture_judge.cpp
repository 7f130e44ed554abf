// The judge on pictures made by hand: the boundaries of its tolerance and of
// the share of pixels it allows, the overlay's box, and the halving.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "validate/check_scenes.h"
#include "validate/picture_judge.h"

namespace {

// A 100 x 100 picture (10,000 pixels: the allowed shares are whole numbers)
// of one grey, and a copy with some pixels' red channel moved: in a row
// from the top-left corner (a patch, as a missing sphere makes), or spread
// on a grid five pixels apart (as a second rasterizer's differences lie),
// where no block of 8 x 8 holds more than four of them.
const int kSide = 100;

std::vector<unsigned char> Grey(unsigned char level)
{
    return std::vector<unsigned char>(kSide * kSide * 3, level);
}

void Move(std::vector<unsigned char>* picture, int pixels, int by, int firstRow = 0)
{
    for (int i = 0; i < pixels; ++i)
        (*picture)[(size_t)(firstRow * kSide + i) * 3] = (unsigned char)(100 + by);
}

void MoveSpread(std::vector<unsigned char>* picture, int pixels, int by)
{
    for (int i = 0; i < pixels; ++i) {
        int x = (i % 20) * 5;
        int y = (i / 20) * 5;
        (*picture)[(size_t)(y * kSide + x) * 3] = (unsigned char)(100 + by);
    }
}

const int kRow = 0;
const int kSpread = 1;

struct JudgeCase {
    const char* name;
    int judge;
    int placed;  // kRow or kSpread
    int pixelsMoved;
    int by;
    int match;
    int off;
    int allowed;
    int largest;
    int fineOff;   // -1: not judged
    int blockOff;  // -1: not judged
};

// The coarse tolerance is 48 of 255, with 1 % (100 pixels) allowed, 8 %
// (800) for lines; the fine level is 16, with 0.12 % (12 pixels) allowed;
// a block may hold 4 pixels off by more than 32. Lines are judged by the
// coarse count alone.
const JudgeCase kJudgeCases[] = {
    {"identical", kJudgeClose, kRow, 0, 0, 1, 0, 100, 0, 0, 0},
    {"every pixel off by the fine level", kJudgeClose, kRow, 10000, 16, 1, 0, 100, 16, 0, 0},
    {"the fine share off by one more", kJudgeClose, kSpread, 12, 17, 1, 0, 100, 17, 12, 0},
    {"one past the fine share", kJudgeClose, kSpread, 13, 17, 0, 0, 100, 17, 13, 0},
    {"spread, past both shares", kJudgeClose, kSpread, 101, -100, 0, 101, 100, 100, 101, 4},
    {"four in one block", kJudgeClose, kRow, 4, 33, 1, 0, 100, 33, 4, 4},
    {"five in one block", kJudgeClose, kRow, 5, 33, 0, 0, 100, 33, 5, 5},
    {"a patch not past the block's level", kJudgeClose, kRow, 8, 32, 1, 0, 100, 32, 8, 0},
    {"lines allow eight times as many", kJudgeLines, kRow, 800, 155, 1, 800, 800, 155, -1, -1},
    {"lines, one past", kJudgeLines, kRow, 801, 155, 0, 801, 800, 155, -1, -1},
    {"lines, no fine count", kJudgeLines, kRow, 5000, 40, 1, 0, 800, 40, -1, -1},
};

class PictureJudgeTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(PictureJudgeTest, CountsPixelsPastEachLevelAgainstItsLimit)
{
    const JudgeCase& c = GetParam();
    std::vector<unsigned char> expected = Grey(100);
    std::vector<unsigned char> drawn = Grey(100);
    if (c.placed == kSpread)
        MoveSpread(&drawn, c.pixelsMoved, c.by);
    else
        Move(&drawn, c.pixelsMoved, c.by);
    PictureVerdict verdict;
    JudgePicture(drawn.data(), expected.data(), kSide, kSide, c.judge, &verdict);
    EXPECT_EQ(c.match, verdict.match);
    EXPECT_EQ(10000, verdict.pixels);
    EXPECT_EQ(c.off, verdict.off);
    EXPECT_EQ(c.allowed, verdict.allowed);
    EXPECT_EQ(c.largest, verdict.largest);
    EXPECT_EQ(c.fineOff, verdict.fineOff);
    EXPECT_EQ(c.blockOff, verdict.blockOff);
    if (c.judge == kJudgeClose) {
        EXPECT_EQ(12, verdict.fineAllowed);
    }
    EXPECT_EQ(-1, verdict.ink);
}

// Every pixel a little off, by the fine level and by one more.
TEST(PictureJudgeFine, AShadeOffAllOverIsCaughtByTheFineCountAlone)
{
    std::vector<unsigned char> expected = Grey(100);
    std::vector<unsigned char> drawn = Grey(116);
    PictureVerdict verdict;
    JudgePicture(drawn.data(), expected.data(), kSide, kSide, kJudgeClose, &verdict);
    EXPECT_EQ(1, verdict.match);
    EXPECT_EQ(0, verdict.fineOff);
    drawn = Grey(117);
    JudgePicture(drawn.data(), expected.data(), kSide, kSide, kJudgeClose, &verdict);
    EXPECT_EQ(0, verdict.match);
    EXPECT_EQ(0, verdict.off);
    EXPECT_EQ(10000, verdict.fineOff);
    EXPECT_EQ(0, verdict.blockOff);
}

// A patch across the corner of four blocks of the grid every 8 pixels still
// lies whole inside the block that starts 4 pixels earlier each way.
TEST(PictureJudgeBlocks, APatchAcrossBlockEdgesIsFoundWhole)
{
    std::vector<unsigned char> expected = Grey(100);
    std::vector<unsigned char> drawn = Grey(100);
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 10; ++x)
            drawn[(size_t)(y * kSide + x) * 3] = 200;
    PictureVerdict verdict;
    JudgePicture(drawn.data(), expected.data(), kSide, kSide, kJudgeClose, &verdict);
    EXPECT_EQ(16, verdict.blockOff);
    EXPECT_EQ(0, verdict.match);
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureJudgeTest, ::testing::ValuesIn(kJudgeCases),
                         [](const ::testing::TestParamInfo<JudgeCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

// The overlay's box is the bottom-left 45 x 20 pixels of 100 x 100, rows
// 80-99 counted from the top: what is drawn there is the shell's own font,
// so it is only asked to be there.
TEST(PictureJudgeOverlay, OnlyThePresenceOfTheOverlaysLineIsJudgedInItsBox)
{
    std::vector<unsigned char> black = Grey(0);
    std::vector<unsigned char> drawn = Grey(0);
    PictureVerdict verdict;
    JudgePicture(drawn.data(), black.data(), kSide, kSide, kJudgeOverlay, &verdict);
    EXPECT_EQ(0, verdict.match) << "an empty box: the overlay is gone";
    EXPECT_EQ(0, verdict.ink);
    EXPECT_EQ(10000 - 45 * 20, verdict.pixels);

    // Four lit pixels in the box's corners are enough, and differ from the
    // black expectation without counting against it.
    const int corners[4][2] = {{0, 80}, {44, 80}, {0, 99}, {44, 99}};
    for (const auto& at : corners)
        memset(&drawn[(size_t)(at[1] * kSide + at[0]) * 3], 255, 3);
    JudgePicture(drawn.data(), black.data(), kSide, kSide, kJudgeOverlay, &verdict);
    EXPECT_EQ(1, verdict.match);
    EXPECT_EQ(4, verdict.ink);
    EXPECT_EQ(0, verdict.off);

    // Just outside the box (column 45, row 79) the scene must be as expected.
    std::vector<unsigned char> outside = drawn;
    for (int x = 45; x < kSide; ++x)
        for (int y = 0; y < 2; ++y)
            memset(&outside[(size_t)((79 - y) * kSide + x) * 3], 255, 3);
    memset(&outside[(size_t)(85 * kSide + 45) * 3], 255, 3);
    JudgePicture(outside.data(), black.data(), kSide, kSide, kJudgeOverlay, &verdict);
    EXPECT_EQ(2 * 55 + 1, verdict.off);
    EXPECT_EQ(0, verdict.match);
}

TEST(PictureHalving, EachPixelIsTheRoundedMeanOfFour)
{
    // 4 x 2 pixels: the left block's red is (0 + 1 + 2 + 3) / 4 = 1.5,
    // rounded to 2; the right block's is (10 + 20 + 30 + 41) / 4 = 25.25.
    const unsigned char picture[2 * 4 * 3] = {
        0, 9, 255, 1, 9, 255, 10, 0, 0, 20, 0, 0,
        2, 9, 255, 3, 9, 254, 30, 0, 0, 41, 0, 0,
    };
    unsigned char half[2 * 3] = {};
    HalvePicture(picture, 4, 2, half);
    const unsigned char expected[2 * 3] = {2, 9, 255, 25, 0, 0};
    EXPECT_EQ(0, memcmp(expected, half, sizeof half));
}

TEST(PictureHalving, FlippedRowsComeInReverseOrder)
{
    unsigned char rows[3 * 2 * 3] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6};
    FlipRows(rows, 2, 3);
    const unsigned char expected[3 * 2 * 3] = {5, 5, 5, 6, 6, 6, 3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2};
    EXPECT_EQ(0, memcmp(expected, rows, sizeof rows));
}

TEST(PictureDifference, DrawnExpectedAndAMapOfWhereSideBySide)
{
    // One row of two pixels: the first off by 49 (white in the map), the
    // second by 1 (grey).
    const unsigned char drawn[2 * 3] = {149, 100, 100, 101, 100, 100};
    const unsigned char expected[2 * 3] = {100, 100, 100, 100, 100, 100};
    unsigned char picture[3 * 2 * 3] = {};
    ComposeDifference(drawn, expected, 2, 1, picture);
    const unsigned char want[3 * 2 * 3] = {149, 100, 100, 101, 100, 100, 100, 100, 100,
                                           100, 100, 100, 255, 255, 255, 64,  64,  64};
    EXPECT_EQ(0, memcmp(want, picture, sizeof picture));
}

}  // namespace
