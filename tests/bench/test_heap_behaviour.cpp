// The heap settings the environment gives the C library, described the way
// the run header names them.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "bench/heap_behaviour.h"

namespace {

// Sets (or, with null, removes) one environment variable of this process.
void SetVariable(const char* name, const char* value)
{
#ifdef _WIN32
    // With nothing after the equals sign _putenv removes the variable, so null needs no branch of
    // its own here.
    std::string assignment = std::string(name) + "=" + (value ? value : "");
    _putenv(assignment.c_str());
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// One environment and what must come of it: a null setting is removed rather than left empty,
// described is the whole text expected, and choiceMade is compared with HeapChoiceMade().
struct HeapCase {
    const char* trim;
    const char* topPad;
    const char* arenaMax;
    const char* choice;
    const char* described;
    int choiceMade;
};

TEST(HeapBehaviour, TheEnvironmentIsDescribedAsTheRunHeaderNamesIt)
{
    // Spelling counts, not value: 01073741824 is the same number as the pinned threshold, yet its
    // leading zero makes the row custom.
    const HeapCase cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "default", 0},
        {"1073741824", "67108864", nullptr, nullptr, "pinned", 1},
        {"1073741824", nullptr, nullptr, nullptr, "custom: MALLOC_TRIM_THRESHOLD_=1073741824", 1},
        {nullptr, "65536", nullptr, nullptr, "custom: MALLOC_TOP_PAD_=65536", 1},
        {"1073741824", "67108864", "2", nullptr,
         "custom: MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864 MALLOC_ARENA_MAX=2", 1},
        {"01073741824", "67108864", nullptr, nullptr,
         "custom: MALLOC_TRIM_THRESHOLD_=01073741824 MALLOC_TOP_PAD_=67108864", 1},
        {nullptr, nullptr, nullptr, "default", "default", 1},
        {nullptr, nullptr, nullptr, "pinned", "default", 0},
    };
    for (const HeapCase& c : cases) {
        // All four variables are set or removed for each row, so nothing carries over from the row
        // before.
        SetVariable("MALLOC_TRIM_THRESHOLD_", c.trim);
        SetVariable("MALLOC_TOP_PAD_", c.topPad);
        SetVariable("MALLOC_ARENA_MAX", c.arenaMax);
        SetVariable(kHeapChoiceVariable, c.choice);
        char text[kHeapTextLength];
        DescribeHeapEnvironment(text, sizeof text);
        EXPECT_STREQ(c.described, text);
        EXPECT_EQ(c.choiceMade, HeapChoiceMade()) << c.described;
    }
    // A description longer than its buffer is cut short, never overrun.
    SetVariable("MALLOC_TOP_PAD_", "65536");
    // The text here is "custom: MALLOC_TOP_PAD_=65536", 29 characters. Told of 20 bytes, the
    // function may write 19 and the terminator, so small[20] is the first byte it must leave
    // alone.
    char small[24];
    memset(small, 'x', sizeof small);
    DescribeHeapEnvironment(small, 20);
    EXPECT_EQ(19u, strlen(small));
    EXPECT_EQ('x', small[20]);
    SetVariable("MALLOC_TOP_PAD_", nullptr);
}

}  // namespace
