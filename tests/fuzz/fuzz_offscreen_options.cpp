// The off-screen program's options: the input is its words, separated by
// NUL bytes, handed over as argv is. Besides what the sanitizers see, an
// answer must be one of the four, an error must say something, and a run
// must have something to run in a size some GL could draw.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "offscreen/offscreen_options.h"
#include "state/demo_state.h"
#include "offscreen/offscreen_state.h"

namespace {

const int kMostWords = 40;
// What the program gives it: room for a frame log's fault, the longest line.
const int kMessageSize = kFrameLogWhyLength;

void Fail(const char* what)
{
    fprintf(stderr, "fuzz_offscreen_options: %s\n", what);
    abort();
}

int Terminated(const char* text, size_t size)
{
    return memchr(text, '\0', size) != nullptr;
}

void CheckRun()
{
    const ShellState& shell = *demo.shell;
    if (demo.benchState == kBenchIdle && shell.frameLimit == 0 && !demo.validate)
        Fail("a run with nothing to run");
    if (shell.width < 1 || shell.height < 1 || shell.width > (1 << 20) || shell.height > (1 << 20))
        Fail("a run with a size no GL draws");
    if (shell.timeLimit < 1 || shell.frameLimit < 0 || shell.device < -1)
        Fail("a run with a limit out of range");
    if (!Terminated(shell.keys, sizeof shell.keys) || !Terminated(shell.picturePath, sizeof shell.picturePath) ||
        !Terminated(shell.recordDir, sizeof shell.recordDir))
        Fail("a run with a text not ended in its field");
    if (shell.recordDir[0] != '\0' && !demo.validate)
        Fail("--record-checks taken without --validate");
    if (!Terminated(demo.frameLogName, sizeof demo.frameLogName) ||
        (demo.frameLogName[0] != '\0' && demo.benchState == kBenchIdle))
        Fail("a frame log taken without a benchmark, or not ended in its field");
    for (const char* c = demo.frameLogName; *c != '\0'; ++c)
        if ((unsigned char)*c < 0x20)
            Fail("a frame log's name that would break its output line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words(1, "quarble-offscreen");
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\0') {
            word += (char)data[i];
            continue;
        }
        words.push_back(word);
        word.clear();
    }
    words.push_back(word);
    if (words.size() > (size_t)kMostWords)
        return -1;  // not worth keeping: no user types that many words
    // Each word in a block of its own size, as the system gives argv.
    std::vector<char*> argv;
    for (const std::string& w : words) {
        char* copy = (char*)malloc(w.size() + 1);
        memcpy(copy, w.c_str(), w.size() + 1);
        argv.push_back(copy);
    }
    argv.push_back(nullptr);
    char* message = (char*)malloc(kMessageSize);
    message[0] = '\0';

    ResetDemoState();
    int answer = ParseOffscreenOptions((int)words.size(), argv.data(), message, kMessageSize);
    if (answer == kOptionsError) {
        if (!Terminated(message, kMessageSize) || message[0] == '\0')
            Fail("an error that says nothing");
    } else if (answer == kOptionsRun) {
        CheckRun();
    } else if (answer != kOptionsHelp && answer != kOptionsVersion) {
        Fail("an answer that is none of the four");
    }

    free(message);
    for (char* w : argv)
        free(w);
    return 0;
}
