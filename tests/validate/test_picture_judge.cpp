// The judge on pictures made by hand: the boundaries of its tolerance and of
// the share of pixels it allows, the overlay's box, and the halving.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "validate/check_scenes.h"
#include "validate/picture_judge.h"

namespace {

// A 100 x 100 picture (10,000 pixels: the allowed shares are whole numbers)
// of one grey, and a copy with some pixels' red channel moved.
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

struct JudgeCase {
    const char* name;
    int judge;
    int pixelsMoved;
    int by;
    int match;
    int off;
    int allowed;
    int largest;
};

// 1 % of 10,000 is 100 pixels, 8 % is 800; the tolerance is 48 of 255.
const JudgeCase kJudgeCases[] = {
    {"identical", kJudgeClose, 0, 0, 1, 0, 100, 0},
    {"every pixel off by the tolerance", kJudgeClose, 10000, 48, 1, 0, 100, 48},
    {"allowed share off by one more", kJudgeClose, 100, 49, 1, 100, 100, 49},
    {"one pixel past the allowed share", kJudgeClose, 101, 49, 0, 101, 100, 49},
    {"darker by much", kJudgeClose, 101, -100, 0, 101, 100, 100},
    {"lines allow eight times as many", kJudgeLines, 800, 155, 1, 800, 800, 155},
    {"lines, one past", kJudgeLines, 801, 155, 0, 801, 800, 155},
};

class PictureJudgeTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(PictureJudgeTest, CountsPixelsPastTheToleranceAgainstTheAllowedShare)
{
    const JudgeCase& c = GetParam();
    std::vector<unsigned char> expected = Grey(100);
    std::vector<unsigned char> drawn = Grey(100);
    Move(&drawn, c.pixelsMoved, c.by);
    PictureVerdict verdict;
    JudgePicture(drawn.data(), expected.data(), kSide, kSide, c.judge, &verdict);
    EXPECT_EQ(c.match, verdict.match);
    EXPECT_EQ(10000, verdict.pixels);
    EXPECT_EQ(c.off, verdict.off);
    EXPECT_EQ(c.allowed, verdict.allowed);
    EXPECT_EQ(c.largest, verdict.largest);
    EXPECT_EQ(-1, verdict.ink);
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
