#include "input/command_line.h"

#include <cstdio>
#include <cstring>

#include "bench/frame_log.h"
#include "state/demo_state.h"

// Copies the token at text into buffer; a token too long for it is marked
// by leaving buffer empty, since no switch is that long. Returns the end.
static const char* ReadToken(const char* text, char* buffer)
{
    const char* end = text;
    while (*end != '\0' && *end != ' ')
        ++end;
    size_t length = (size_t)(end - text);
    if (length >= (size_t)kTokenBufferSize)
        length = 0;
    memcpy(buffer, text, length);
    buffer[length] = '\0';
    return end;
}

static int IsSwitch(const char* token)
{
    return strcmp(token, "-b") == 0 || strcmp(token, "-B") == 0 || strcmp(token, "-q") == 0 ||
           strcmp(token, "--validate") == 0 || strcmp(token, "--vsync") == 0 ||
           strcmp(token, kFrameLogSwitch) == 0;
}

static void ApplySwitch(const char* token)
{
    if (strcmp(token, "-b") == 0) {
        demo.benchState = kBenchStart;
        demo.benchKind = kBenchShort;
    } else if (strcmp(token, "-B") == 0) {
        demo.benchKind = kBenchLong;
        demo.benchState = kBenchStart;
    } else if (strcmp(token, "-q") == 0) {
        demo.smallWindow = 1;
    } else if (strcmp(token, "--validate") == 0) {
        demo.validate = 1;
    } else if (strcmp(token, "--vsync") == 0) {
        demo.keepSwapInterval = 1;
    }
}

// Skips the spaces before the next token, reads it into token and moves *p
// past it; returns where the token began.
static const char* NextToken(const char** p, char* token)
{
    while (**p == ' ')
        ++*p;
    const char* start = *p;
    *p = ReadToken(*p, token);
    return start;
}

void TakeFrameLogName(const char* name)
{
    if (name && SetFrameLogName(name))
        return;
    char shown[kFrameLogWhyLength - 200];
    EscapeWords(name ? name : "", shown, (int)sizeof shown);
    demo.frameLogFailed = 1;
    snprintf(demo.frameLogWhy, sizeof demo.frameLogWhy,
             "%s takes a file name without control characters, up to %d bytes, not '%s'",
             kFrameLogSwitch, kFrameLogNameLength - kFrameLogSuffixRoom - 1, shown);
}

// The word after the frame log's switch, which on Windows may hold spaces
// inside double quotes; moves *p past it.
static void TakeFrameLogWord(const char** p)
{
    while (**p == ' ')
        ++*p;
    const char* start = *p;
    char stop = ' ';
    if (*start == '"') {
        stop = '"';
        ++start;
    }
    const char* end = start;
    while (*end != '\0' && *end != stop)
        ++end;
    char name[kFrameLogNameLength];
    size_t length = (size_t)(end - start);
    if (length >= sizeof name)
        length = sizeof name - 1;  // still too long for SetFrameLogName: refused there
    memcpy(name, start, length);
    name[length] = '\0';
    TakeFrameLogName(end == start ? nullptr : name);
    *p = *end == '"' ? end + 1 : end;
}

void ParseCommandLine(const char* text)
{
    if (!text || *text == '\0')
        return;
    char token[kTokenBufferSize];
    const char* p = text;
    for (;;) {
        NextToken(&p, token);
        if (strcmp(token, kFrameLogSwitch) == 0)
            TakeFrameLogWord(&p);
        else
            ApplySwitch(token);
        if (*p == '\0')
            return;
    }
}

void ListIgnoredTokens(const char* text, char* list, int size)
{
    if (!text || size <= 0)
        return;
    char token[kTokenBufferSize];
    const char* p = text;
    for (;;) {
        const char* start = NextToken(&p, token);
        // An over-long token reads as empty but is still one ignored word.
        int length = (int)(p - start);
        if (length > 0 && !IsSwitch(token)) {
            size_t used = strlen(list);
            if (used + 1 < (size_t)size)
                snprintf(list + used, (size_t)size - used, "%s%.*s", used ? " " : "", length, start);
        }
        if (*p == '\0')
            return;
    }
}
