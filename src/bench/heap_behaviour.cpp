#include "bench/heap_behaviour.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state/escaped_text.h"

// The C library's own heap variables, each of which changes the figures;
// the first two are the ones pinning sets.
static const char* const kHeapVariables[] = {
    "MALLOC_TRIM_THRESHOLD_", "MALLOC_TOP_PAD_", "MALLOC_MMAP_THRESHOLD_", "MALLOC_MMAP_MAX_",
    "MALLOC_ARENA_MAX",       "MALLOC_ARENA_TEST", "MALLOC_PERTURB_",      "MALLOC_CHECK_",
    "GLIBC_TUNABLES",
};
const int kHeapVariableCount = (int)(sizeof kHeapVariables / sizeof kHeapVariables[0]);

static int IsNumber(const char* text, long value)
{
    char expected[24];
    snprintf(expected, sizeof expected, "%ld", value);
    return text && strcmp(text, expected) == 0;
}

// Exactly the two pinned settings, and no other heap variable.
static int IsPinned()
{
    if (!IsNumber(getenv(kHeapVariables[0]), kPinnedTrimThreshold) ||
        !IsNumber(getenv(kHeapVariables[1]), kPinnedTopPad))
        return 0;
    for (int i = 2; i < kHeapVariableCount; ++i)
        if (getenv(kHeapVariables[i]))
            return 0;
    return 1;
}

int HeapChoiceMade()
{
    for (int i = 0; i < kHeapVariableCount; ++i)
        if (getenv(kHeapVariables[i]))
            return 1;
    const char* choice = getenv(kHeapChoiceVariable);
    return choice && strcmp(choice, "default") == 0;
}

void DescribeHeapEnvironment(char* text, int size)
{
    if (size <= 0)
        return;
    if (IsPinned()) {
        snprintf(text, (size_t)size, "pinned");
        return;
    }
    snprintf(text, (size_t)size, "default");
    int used = 0;
    for (int i = 0; i < kHeapVariableCount; ++i) {
        const char* value = getenv(kHeapVariables[i]);
        if (!value)
            continue;
        // Longer text than fits is cut short: the header says what it can,
        // on its one line whatever the environment holds.
        char shown[kHeapTextLength];
        EscapeWords(value, shown, (int)sizeof shown);
        int n = snprintf(text + used, (size_t)(size - used), "%s%s=%s",
                         used == 0 ? "custom: " : " ", kHeapVariables[i], shown);
        if (n < 0 || n >= size - used)
            return;
        used += n;
    }
}
