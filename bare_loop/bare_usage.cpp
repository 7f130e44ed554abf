// The modes and what each prints: the usage a developer reads before
// reaching for the sources.
#include "bare_usage.h"

#include <cstdio>
#include <cstring>

// Printed for a help switch and again after an unknown mode. The limits of 200 frames per variant
// and 52 checked frames are written out here as text, so they must be changed together with
// kStepRounds and kCheckFrames.
static const char kUsage[] =
    "usage: quarble_bare [MODE [WORDS]]\n"
    "Draws the long benchmark's three phases (display_list, vertex_arrays,\n"
    "sphere_map) with as little else as a GL program can do, to hold the\n"
    "program's scores against. Every mode first prints \"client WIDTH HEIGHT\"\n"
    "and \"renderer NAME\"; then, one line each on standard output:\n"
    "  (no mode)     the phases timed in the small window, per phase:\n"
    "                PHASE frames N ms MS fps FPS mtri MTRI cpu_ms CPU\n"
    "                (MTRI: the program's nominal figure; CPU: the drawing\n"
    "                thread's CPU time over the timed frames)\n"
    "  -full         the same in the program's full-size window (natively;\n"
    "                the Windows build draws in its one window either way)\n"
    "  -w            draws for a second; prints nothing more\n"
    "  -ab           per phase, the bare frame and the program's own frame in\n"
    "                turn in one window:\n"
    "                ab PHASE bare_fps FPS program_fps FPS ratio R\n"
    "                   bare_cpu_ms F program_cpu_ms F\n"
    "  -steps [N]    per phase, the bare frame with each of the program's\n"
    "                per-frame steps added, and the program's frame; N frames\n"
    "                per variant (1 to 200, default 200):\n"
    "                step PHASE VARIANT frames N wall_us W extra_wall_us X se E\n"
    "                   extra_busy_us X se E direct_us D se E extra_draw_us X se E\n"
    "                   extra_cpu_us C\n"
    "  -check        per phase, 52 frames drawn by both from the same animation\n"
    "                state, their pixels compared:\n"
    "                check PHASE identical N of 52 lit_pixels L\n"
    "  -vs A B [C]   two or three configurations of the program's own frame,\n"
    "                each a phase with keys pressed after it (PHASE[:KEYS],\n"
    "                e.g. display_list:L), drawn frame by frame in turn:\n"
    "                vs config NAME fps FPS median_ms MS frames N\n"
    "                vs ratio NAME/FIRST R interval95 LOW HIGH blocks B of K rounds\n"
    "                vs rank NAME > NAME ...\n"
    "  -h, --help    this text\n"
    "Exit status: 0 when done, 1 when the window closed early or no window or\n"
    "GL context could be made, 2 for words it does not understand.\n";

// A mode missing from this list is refused below, even if RunBareLoop handles it. The empty string
// and "-full" match no switch in RunBareLoop, so both end up timing the phases.
static const char* const kModes[] = {"", "-full", "-w", "-ab", "-steps", "-check", "-vs"};

// Returns -1 when the program should go on, otherwise the exit status to end with: "-ab" gives -1,
// "--help" gives 0 and "-abc" gives 2. Only the mode is looked at, not the words after it.
int AnswerBareArguments(const char* mode)
{
    // No mode is a valid request, and strcmp must not be given a null pointer.
    if (!mode)
        return -1;
    for (const char* known : kModes) {
        // The whole word has to match, case included, so "-AB" counts as unknown.
        if (strcmp(mode, known) == 0)
            return -1;
    }
    if (strcmp(mode, "-h") == 0 || strcmp(mode, "--help") == 0) {
        fputs(kUsage, stdout);
        fflush(stdout);
        return 0;
    }
    // Goes to standard error, so that a script reading result lines from standard output does not
    // meet the usage text there.
    fprintf(stderr, "quarble_bare: unknown mode '%s'\n%s", mode, kUsage);
    fflush(stderr);
    return 2;
}
