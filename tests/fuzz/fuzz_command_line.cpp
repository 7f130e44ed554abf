// The switches of the two windowed programs: the Windows program's one
// command-line string, and the X11 program's words one at a time. The input
// is the words, separated by NUL bytes; its first byte sizes the X11
// program's list of ignored words.
//
// What the switches should do is worked out again here from the words, so
// that a parse that overruns nothing but reads the wrong switch fails too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/command_line.h"
#include "state/demo_state.h"

namespace {

struct Expected {
    int benchState = kBenchIdle;
    int benchKind = 0;
    int smallWindow = 0;
    int validate = 0;
    int keepSwapInterval = 0;
    std::string frameLogName;
    int frameLogFailed = 0;
};

void Fail(const char* what, const std::string& text)
{
    fprintf(stderr, "fuzz_command_line: %s for \"%s\"\n", what, text.c_str());
    abort();
}

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

int IsSwitch(const std::string& token)
{
    return token == "-b" || token == "-B" || token == "-q" || token == "--validate" ||
           token == "--vsync" || token == "--frame-log";
}

// A frame log's name is taken when it is not empty, leaves room for each
// phase's part (it must be shorter than 928 bytes) and holds no control
// byte; its ".csv" is dropped. Anything else is a refused name.
void ExpectFrameLogName(const std::string& value, int given, Expected* e)
{
    bool control = false;
    for (unsigned char c : value)
        control = control || c < 0x20 || c == 0x7f;
    if (!given || value.empty() || value.size() >= 928 || control) {
        e->frameLogFailed = 1;
        return;
    }
    e->frameLogName = value;
    if (value.size() > 4 && value.compare(value.size() - 4, 4, ".csv") == 0)
        e->frameLogName.resize(value.size() - 4);
}

// The word after "--frame-log": up to the next space, or inside double
// quotes up to the closing one (or the end); returns where reading goes on.
size_t ExpectFrameLogWord(const std::string& word, size_t at, Expected* e)
{
    while (at < word.size() && word[at] == ' ')
        ++at;
    char stop = ' ';
    if (at < word.size() && word[at] == '"') {
        stop = '"';
        ++at;
    }
    size_t end = word.find(stop, at);
    if (end == std::string::npos)
        end = word.size();
    ExpectFrameLogName(word.substr(at, end - at), end > at, e);
    return end < word.size() && word[end] == '"' ? end + 1 : end;
}

// Tokens are what lies between spaces; one too long for any switch is none.
void Expect(const std::string& word, Expected* e)
{
    size_t at = 0;
    while (at < word.size()) {
        size_t end = word.find(' ', at);
        if (end == std::string::npos)
            end = word.size();
        std::string token = word.substr(at, end - at);
        at = end + 1;
        if (token.size() >= (size_t)kTokenBufferSize)
            continue;
        if (token == "--frame-log") {
            at = ExpectFrameLogWord(word, end, e);
        } else if (token == "-b") {
            e->benchState = kBenchStart;
            e->benchKind = kBenchShort;
        } else if (token == "-B") {
            e->benchState = kBenchStart;
            e->benchKind = kBenchLong;
        } else if (token == "-q") {
            e->smallWindow = 1;
        } else if (token == "--validate") {
            e->validate = 1;
        } else if (token == "--vsync") {
            e->keepSwapInterval = 1;
        }
    }
}

void ExpectIgnored(const std::string& word, std::string* ignored)
{
    for (const std::string& token : SplitAt(word, ' ')) {
        if (token.empty() || (token.size() < (size_t)kTokenBufferSize && IsSwitch(token)))
            continue;
        if (!ignored->empty())
            *ignored += ' ';
        *ignored += token;
    }
}

void Check(const Expected& e, const std::string& text)
{
    if (demo.benchState != e.benchState || demo.benchKind != e.benchKind ||
        demo.smallWindow != e.smallWindow || demo.validate != e.validate ||
        demo.keepSwapInterval != e.keepSwapInterval)
        Fail("the switches read differ from the words", text);
    if (e.frameLogName != demo.frameLogName || e.frameLogFailed != demo.frameLogFailed)
        Fail("the frame log's name read differs from the words", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int listSize = data[0] % 80;
    std::string text((const char*)data + 1, size - 1);
    std::vector<std::string> words = SplitAt(text, '\0');

    // The Windows program: one string, the words joined by spaces.
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
    Expected windows;
    Expect(line, &windows);
    ResetDemoState();
    ParseCommandLine(line.c_str());
    Check(windows, line);

    // The X11 program: each word on its own, and the list of ignored words
    // in a buffer of exactly listSize bytes, so that one byte past it is seen.
    Expected x11;
    std::string ignored;
    char* list = (char*)malloc(listSize > 0 ? (size_t)listSize : 1);
    if (listSize > 0)
        list[0] = '\0';
    ResetDemoState();
    for (const std::string& word : words) {
        Expect(word, &x11);
        ExpectIgnored(word, &ignored);
        ListIgnoredTokens(word.c_str(), list, listSize);
        ParseCommandLine(word.c_str());
    }
    Check(x11, line);
    // A full list keeps what fitted: the joined words, cut at its end.
    if (listSize > 0 && ignored.substr(0, (size_t)listSize - 1) != list)
        Fail("the ignored words listed differ from the words", line);
    // Shown back, in a buffer of exactly listSize bytes: plain text, within it.
    if (listSize > 0) {
        char* shown = (char*)malloc((size_t)listSize);
        EscapeWords(list, shown, listSize);
        for (const char* p = shown; *p != '\0'; ++p)
            if ((unsigned char)*p < 0x20 || (unsigned char)*p > 0x7E)
                Fail("a control or high byte shown as it is", line);
        free(shown);
    }
    free(list);
    return 0;
}
