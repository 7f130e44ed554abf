// "-vs A B [C]" holds configurations of the program's own frame against each
// other in one process and one window, frame by frame in turn, so that
// whatever the machine does meanwhile (another process, the memory's and the
// caches' moods, where this run's heap happened to land) falls on all of them
// alike. Fresh processes differ by far more than the configurations often
// do; inside one process the ratio holds.
//
// A configuration is a phase of the long benchmark (display_list,
// vertex_arrays, sphere_map), set up as the benchmark sets it, and keys of
// the program pressed after it (":KEYS", e.g. "display_list:L" for one more
// light). It prints
//   vs config NAME fps FPS median_ms MS frames N
// for each, then for each one after the first
//   vs ratio NAME/FIRST R interval95 LOW HIGH blocks B of K rounds
// (its rate over the first's, with a 95 % interval from a bootstrap that
// resamples blocks of neighbouring rounds, both configurations together),
// and the configurations from fastest to slowest:
//   vs rank NAME > NAME ...
#include "bare_modes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bare_window.h"
#include "input/keyboard.h"
#include "program_frame.h"
#include "state/demo_state.h"

const int kMaxConfigs = 3;
const int kRounds = 300;        // timed frames of each configuration
const int kBlockRounds = 10;    // neighbouring rounds share the machine's moods: resampled together
const int kBlocks = kRounds / kBlockRounds;
const int kResamples = 2000;
const double kSettleSeconds = 1.2;

struct Config {
    const Phase* phase;  // the benchmark phase it starts from
    const char* keys;    // keys pressed after the phase's set-up
    const char* name;    // the word as given
};

// Each configuration's whole state record: its settings and its own copy of
// the animation carry on from its last frame, so each draws the same
// sequence of pictures it would alone.
static DemoState configStates[kMaxConfigs];
static double frameSeconds[kMaxConfigs][kRounds];
static double sortedSeconds[kRounds];
static double ratios[kResamples];

static int ParseConfig(const char* word, const Phase* phases, int phaseCount, Config* config)
{
    const char* colon = strchr(word, ':');
    size_t length = colon ? (size_t)(colon - word) : strlen(word);
    for (int i = 0; i < phaseCount; ++i) {
        if (strlen(phases[i].name) == length && strncmp(phases[i].name, word, length) == 0) {
            config->phase = &phases[i];
            config->keys = colon ? colon + 1 : "";
            config->name = word;
            return 1;
        }
    }
    return 0;
}

static void SetUpConfig(const Config& config, DemoState* state)
{
    ConfigureProgramPhase(*config.phase);
    for (const char* key = config.keys; *key; ++key)
        RunKeyCommand((unsigned char)*key);
    demo.statusUntil = 0;
    *state = demo;
}

// One frame of a configuration, in its own state record; its time, or a
// negative value once the window is closing.
static double ConfigFrame(int index)
{
    demo = configStates[index];
    double start = BareSeconds();
    int drawn = RunProgramFrame();
    double seconds = BareSeconds() - start;
    configStates[index] = demo;
    return drawn ? seconds : -1.0;
}

static unsigned int NextRandom(unsigned int* state)
{
    unsigned int x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}

// 95 % interval of the rate of configuration c over that of configuration
// 0: the same blocks of rounds drawn for both, so the pairing survives.
static void RatioInterval(int c, double* low, double* high)
{
    unsigned int seed = 2463534242u;
    for (int r = 0; r < kResamples; ++r) {
        double first = 0.0, other = 0.0;
        for (int b = 0; b < kBlocks; ++b) {
            int block = (int)(NextRandom(&seed) % kBlocks);
            for (int k = block * kBlockRounds; k < (block + 1) * kBlockRounds; ++k) {
                first += frameSeconds[0][k];
                other += frameSeconds[c][k];
            }
        }
        ratios[r] = other > 0.0 ? first / other : 0.0;
    }
    std::sort(ratios, ratios + kResamples);
    *low = ratios[(int)(0.025 * (kResamples - 1))];
    *high = ratios[(int)(0.975 * (kResamples - 1))];
}

static double SumSeconds(int c)
{
    double sum = 0.0;
    for (int k = 0; k < kRounds; ++k)
        sum += frameSeconds[c][k];
    return sum;
}

static double MedianMs(int c)
{
    std::copy(frameSeconds[c], frameSeconds[c] + kRounds, sortedSeconds);
    std::sort(sortedSeconds, sortedSeconds + kRounds);
    return (sortedSeconds[kRounds / 2 - 1] + sortedSeconds[kRounds / 2]) / 2 * 1000.0;
}

static void PrintResults(const Config* configs, int count)
{
    double fps[kMaxConfigs];
    for (int c = 0; c < count; ++c) {
        double sum = SumSeconds(c);
        fps[c] = sum > 0.0 ? kRounds / sum : 0.0;
        printf("vs config %s fps %.4f median_ms %.3f frames %d\n", configs[c].name, fps[c],
               MedianMs(c), kRounds);
    }
    for (int c = 1; c < count; ++c) {
        double low = 0.0, high = 0.0;
        RatioInterval(c, &low, &high);
        printf("vs ratio %s/%s %.4f interval95 %.4f %.4f blocks %d of %d rounds\n",
               configs[c].name, configs[0].name, fps[0] > 0.0 ? fps[c] / fps[0] : 0.0, low, high,
               kBlocks, kBlockRounds);
    }
    int order[kMaxConfigs] = {0, 1, 2};
    for (int i = 1; i < count; ++i) {
        for (int j = i; j > 0 && fps[order[j]] > fps[order[j - 1]]; --j) {
            int kept = order[j];
            order[j] = order[j - 1];
            order[j - 1] = kept;
        }
    }
    printf("vs rank");
    for (int i = 0; i < count; ++i)
        printf("%s%s", i ? " > " : " ", configs[order[i]].name);
    printf("\n");
    fflush(stdout);
}

int CompareConfigurations(const char* const* words, int wordCount, const Phase* phases,
                          int phaseCount)
{
    Config configs[kMaxConfigs];
    int count = wordCount < kMaxConfigs ? wordCount : kMaxConfigs;
    for (int c = 0; c < count; ++c) {
        if (!ParseConfig(words[c], phases, phaseCount, &configs[c])) {
            printf("error: '%s' names no configuration (display_list, vertex_arrays or"
                   " sphere_map, then :KEYS)\n", words[c]);
            return 2;
        }
    }
    if (count < 2) {
        printf("error: -vs needs two or three configurations\n");
        return 2;
    }
    for (int c = 0; c < count; ++c)
        SetUpConfig(configs[c], &configStates[c]);
    // Untimed turns first: each configuration's lists, texture and caches warm.
    double settleStart = BareSeconds();
    while (BareSeconds() - settleStart < kSettleSeconds) {
        for (int c = 0; c < count; ++c) {
            if (ConfigFrame(c) < 0.0)
                return 1;
        }
    }
    // The order turns each round, so that none always follows the same one.
    for (int r = 0; r < kRounds; ++r) {
        for (int k = 0; k < count; ++k) {
            int c = (r + k) % count;
            double seconds = ConfigFrame(c);
            if (seconds < 0.0)
                return 1;
            frameSeconds[c][r] = seconds;
        }
    }
    PrintResults(configs, count);
    demo.benchState = kBenchIdle;
    return 0;
}
