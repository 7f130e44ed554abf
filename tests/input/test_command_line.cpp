#include <cstdio>
#include <cstring>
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
    int validate;
    int keepSwapInterval;
};

const SwitchCase kCases[] = {
    {"null", nullptr, kBenchIdle, 0, 0, 0, 0},
    {"empty", "", kBenchIdle, 0, 0, 0, 0},
    {"spaces only", "     ", kBenchIdle, 0, 0, 0, 0},
    {"short benchmark", "-b", kBenchStart, kBenchShort, 0, 0, 0},
    {"long benchmark", "-B", kBenchStart, kBenchLong, 0, 0, 0},
    {"small window", "-q", kBenchIdle, 0, 1, 0, 0},
    {"two switches among many spaces", "   -q     -b   ", kBenchStart, kBenchShort, 1, 0, 0},
    {"tab joins two switches into one token", "-q\t-b", kBenchIdle, 0, 0, 0, 0},
    {"switch with a further letter", "-bx", kBenchIdle, 0, 0, 0, 0},
    {"wrong case", "-Q", kBenchIdle, 0, 0, 0, 0},
    {"without the minus sign", "b q", kBenchIdle, 0, 0, 0, 0},
    {"later switch wins", "-b -B", kBenchStart, kBenchLong, 0, 0, 0},
    {"short after long", "-B -b", kBenchStart, kBenchShort, 0, 0, 0},
    {"unknown tokens ignored", "hello -q world", kBenchIdle, 0, 1, 0, 0},
    {"validate", "--validate", kBenchIdle, 0, 0, 1, 0},
    {"validate with a benchmark", "-B --validate -q", kBenchStart, kBenchLong, 1, 1, 0},
    {"validate abbreviated", "--valid -validate --Validate", kBenchIdle, 0, 0, 0, 0},
    {"vsync", "--vsync", kBenchIdle, 0, 0, 0, 1},
    {"vsync with a benchmark", "-q --vsync -b", kBenchStart, kBenchShort, 1, 0, 1},
    {"vsync misspelt", "-vsync --VSYNC --vsync=1", kBenchIdle, 0, 0, 0, 0},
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
    EXPECT_EQ(c.validate, demo.validate);
    EXPECT_EQ(c.keepSwapInterval, demo.keepSwapInterval);
}

INSTANTIATE_TEST_SUITE_P(Switches, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "two switches among many spaces" becomes
                             // "two_switches_among_many_spaces". The names must stay distinct
                             // after this replacement.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

// The frame log's name is the word after its switch, on Windows' one
// command line in double quotes where it holds spaces; the name's ".csv" is
// dropped, since each phase's file adds its own.
struct FrameLogCase {
    const char* text;
    const char* name;  // "" for none
    int failed;
    int benchState;
};

const FrameLogCase kFrameLogCases[] = {
    {"--frame-log run", "run", 0, kBenchIdle},
    {"-b --frame-log run.csv -q", "run", 0, kBenchStart},
    {"--frame-log \"C:\\My Logs\\run.csv\" -b", "C:\\My Logs\\run", 0, kBenchStart},
    {"--frame-log   spaced", "spaced", 0, kBenchIdle},
    {"--frame-log -b", "-b", 0, kBenchIdle},  // the word after it, whatever it is
    {"--frame-log", "", 1, kBenchIdle},
    {"--frame-log \"\"", "", 1, kBenchIdle},
    {"--frame-log \"unclosed name -b", "unclosed name -b", 0, kBenchIdle},
    {"--frame-log=run", "", 0, kBenchIdle},
    {"--frame-log a --frame-log b", "b", 0, kBenchIdle},
};

class FrameLogSwitchTest : public ::testing::TestWithParam<FrameLogCase> {
protected:
    void SetUp() override { ResetDemoState(); }
};

TEST_P(FrameLogSwitchTest, TakesTheNextWordAsTheName)
{
    const FrameLogCase& c = GetParam();
    ParseCommandLine(c.text);
    EXPECT_STREQ(c.name, demo.frameLogName) << c.text;
    EXPECT_EQ(c.failed, demo.frameLogFailed) << demo.frameLogWhy;
    EXPECT_EQ(c.benchState, demo.benchState) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Names, FrameLogSwitchTest, ::testing::ValuesIn(kFrameLogCases));

// A name the output could not say on one line, or with no room left for
// what each phase's file adds, is refused, and says so escaped.
TEST(FrameLogSwitch, RefusesNamesItCouldNotSayOrExtend)
{
    ResetDemoState();
    TakeFrameLogName("a\nb");
    EXPECT_EQ(1, demo.frameLogFailed);
    EXPECT_STREQ("", demo.frameLogName);
    EXPECT_NE(nullptr, strstr(demo.frameLogWhy, "not 'a\\x0Ab'")) << demo.frameLogWhy;

    ResetDemoState();
    std::string longest(kFrameLogNameLength - 97, 'n');
    TakeFrameLogName(longest.c_str());
    EXPECT_EQ(0, demo.frameLogFailed);
    TakeFrameLogName((longest + "n").c_str());
    EXPECT_EQ(1, demo.frameLogFailed);
    EXPECT_EQ(longest, demo.frameLogName);
}

// Tokens around the 200-byte buffer's limit; an overrun of the stack buffer
// would take the process down or corrupt the switches that follow.
TEST(CommandLineLongToken, OverLongTokenMatchesNothingAndOverrunsNothing)
{
    for (int length : {199, 200, 201, 5000}) {
        ResetDemoState();
        // The two characters of "-b" count towards the length: for 199 the token is "-b" and 197
        // letters x.
        std::string token = "-b" + std::string(length - 2, 'x');
        std::string text = token + " -q";
        ParseCommandLine(text.c_str());
        EXPECT_EQ(kBenchIdle, demo.benchState) << length;
        EXPECT_EQ(1, demo.smallWindow) << "the switch after a long token still counts";
    }
    ResetDemoState();
    std::string exactlyFull = std::string(199, ' ') + "-b";
    ParseCommandLine(exactlyFull.c_str());
    // The text is 201 characters long but its token has only two, so the limit must count from the
    // token's first character.
    EXPECT_EQ(kBenchStart, demo.benchState) << "leading spaces are not part of the token";
}

TEST(CommandLineLongToken, TokenThatIsOnlyASwitchPaddedToTheLimitIsIgnored)
{
    ResetDemoState();
    // 200 characters that begin with "-B": too long, must not be cut to "-B".
    std::string text = "-B" + std::string(198, 'B');
    ParseCommandLine(text.c_str());
    EXPECT_EQ(kBenchIdle, demo.benchState);
    EXPECT_EQ(0, demo.benchKind);
}

// What the native program names as ignored: exactly the tokens the parser
// passes over, in order, and nothing past the list's end.
struct IgnoredCase {
    const char* text;
    int size;
    const char* before;
    const char* expected;
};

const IgnoredCase kIgnoredCases[] = {
    {"-b -B -q", 64, "", ""},
    {"--validate --vsync -vsync", 64, "", "-vsync"},
    {"", 64, "", ""},
    {"   ", 64, "", ""},
    {"-x", 64, "", "-x"},
    {"  -q  hello -bx  -Q ", 64, "", "hello -bx -Q"},
    {"-q\t-b", 64, "", "-q\t-b"},
    {"--help", 64, "-x", "-x --help"},
    {"abcdef", 4, "", "abc"},
    {"abc def", 8, "", "abc def"},
    {"abc def", 7, "", "abc de"},
    {"abc", 4, "xyz", "xyz"},
};

TEST(CommandLineIgnored, ListsExactlyTheTokensThatMatchNothing)
{
    for (const IgnoredCase& c : kIgnoredCases) {
        char list[64];
        snprintf(list, sizeof list, "%s", c.before);
        // The row's size is passed, not the array's, so that short lists can be tried; no row may
        // give more than the 64 bytes of the array.
        ListIgnoredTokens(c.text, list, c.size);
        EXPECT_STREQ(c.expected, list) << "'" << c.text << "' into " << c.size << " bytes";
    }
}

TEST(CommandLineIgnored, OverLongTokenIsListedCutToTheList)
{
    std::string token = "-b" + std::string(300, 'x');
    char list[512] = "";
    ListIgnoredTokens((token + " -q").c_str(), list, (int)sizeof list);
    // The token has 302 characters and fits whole in 512 bytes, so the parser's own limit on token
    // length must not shorten it here.
    EXPECT_EQ(token, std::string(list));
    char small[16] = "";
    ListIgnoredTokens(token.c_str(), small, (int)sizeof small);
    // Of 16 bytes, 15 hold characters and the last holds the terminating zero.
    EXPECT_EQ(token.substr(0, 15), std::string(small));
}

// Words echoed back: one line, plain text on a terminal, cut short only
// between whole escapes.
struct EscapeCase {
    const char* text;
    int size;
    const char* expected;
};

const EscapeCase kEscapeCases[] = {
    {"-x hello", 64, "-x hello"},
    {"a\nb", 64, "a\\x0Ab"},
    {"\033[2J", 64, "\\x1B[2J"},
    {"tab\there", 64, "tab\\x09here"},
    {"back\\slash", 64, "back\\\\slash"},
    {"\x7f\xc3\xa9~", 64, "\\x7F\\xC3\\xA9~"},
    {"ab\ncd", 6, "ab"},      // the escape of four does not fit after "ab" in 6 bytes
    {"ab\ncd", 7, "ab\\x0A"},
    {"abc", 1, ""},
    {"", 8, ""},
};

TEST(CommandLineEscape, ControlAndHighBytesAreShownEscaped)
{
    for (const EscapeCase& c : kEscapeCases) {
        char out[64];
        memset(out, '#', sizeof out);
        EscapeWords(c.text, out, c.size);
        EXPECT_STREQ(c.expected, out) << "'" << c.text << "' into " << c.size << " bytes";
    }
}

}  // namespace
