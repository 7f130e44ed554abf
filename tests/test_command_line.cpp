/*
 * Feeds command-line texts to ParseCommandLine and checks three fields of the shared record demo:
 * benchState, benchKind and smallWindow. A table of short texts runs through one parameterized
 * test, and two more tests try tokens near and beyond the length limit. The outcome is read from
 * demo, so ResetDemoState has to run before each parse, or switches set by an earlier text would
 * still be there.
 */
#include <string>

#include <gtest/gtest.h>

#include "input/command_line.h"
#include "state/demo_state.h"

namespace {

struct SwitchCase {
    const char* name;
    const char* text;
    int benchState;
    int benchKind;
    int smallWindow;
};

// The zeros are what ResetDemoState leaves in these fields, so a row of zeros says that the text
// set nothing.
const SwitchCase kCases[] = {
    {"null", nullptr, 0, 0, 0},
    {"empty", "", 0, 0, 0},
    {"spaces only", "     ", 0, 0, 0},
    {"short benchmark", "-b", 1, 1, 0},
    {"long benchmark", "-B", 1, 3, 0},
    {"small window", "-q", 0, 0, 1},
    {"two switches among many spaces", "   -q     -b   ", 1, 1, 1},
    {"tab joins two switches into one token", "-q\t-b", 0, 0, 0},
    {"switch with a further letter", "-bx", 0, 0, 0},
    {"wrong case", "-Q", 0, 0, 0},
    {"without the minus sign", "b q", 0, 0, 0},
    {"later switch wins", "-b -B", 1, 3, 0},
    {"short after long", "-B -b", 1, 1, 0},
    {"unknown tokens ignored", "hello -q world", 0, 0, 1},
};

class CommandLineTest : public ::testing::TestWithParam<SwitchCase> {
protected:
    void SetUp() override { ResetDemoState(); }
};

TEST_P(CommandLineTest, SetsOnlyTheSwitchesItNames)
{
    const SwitchCase& c = GetParam();
    ParseCommandLine(c.text);
    EXPECT_EQ(c.benchState, demo.benchState);
    EXPECT_EQ(c.benchKind, demo.benchKind);
    EXPECT_EQ(c.smallWindow, demo.smallWindow);
}

INSTANTIATE_TEST_SUITE_P(Switches, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "spaces only" becomes spaces_only; two rows must not end
                             // up with the same name.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

// Tokens around the 200-byte buffer's limit; an overrun of the stack buffer
// would take the process down or corrupt the switches that follow.
TEST(CommandLineLongToken, OverLongTokenMatchesNothingAndOverrunsNothing)
{
    for (int length : {199, 200, 201, 5000}) {
        ResetDemoState();
        // Length 199 gives "-b" and 197 x's, a token that begins like a switch but is not one.
        std::string token = "-b" + std::string(length - 2, 'x');
        std::string text = token + " -q";
        ParseCommandLine(text.c_str());
        EXPECT_EQ(0, demo.benchState) << length;
        EXPECT_EQ(1, demo.smallWindow) << "the switch after a long token still counts";
    }
    ResetDemoState();
    // 201 characters in all, yet the token itself has two.
    std::string exactlyFull = std::string(199, ' ') + "-b";
    ParseCommandLine(exactlyFull.c_str());
    EXPECT_EQ(1, demo.benchState) << "leading spaces are not part of the token";
}

TEST(CommandLineLongToken, TokenThatIsOnlyASwitchPaddedToTheLimitIsIgnored)
{
    ResetDemoState();
    // 200 characters that begin with "-B": too long, must not be cut to "-B".
    std::string text = "-B" + std::string(198, 'B');
    ParseCommandLine(text.c_str());
    EXPECT_EQ(0, demo.benchState);
    EXPECT_EQ(0, demo.benchKind);
}

}  // namespace
