// "-check" draws 52 frames per phase by both from the same animation state
// and compares the pixels: "check PHASE identical N of 52 lit_pixels L".
#include "bare_modes.h"

#include <cstdio>

#include "program_frame.h"
#include "state/demo_state.h"

const int kCheckFrames = 52;  // every size of the receding centre sphere once

// A checksum of the frame just drawn, and how many of its pixels are not
// black. Read after the swap: the swap here leaves the back buffer as drawn.
static unsigned long long FrameChecksum(int* litPixels)
{
    static unsigned char pixels[4 * 1024 * 1024];
    int count = bare.clientWidth * bare.clientHeight;
    *litPixels = 0;
    if (count <= 0 || count > (int)(sizeof pixels / 4))
        return 0;
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, bare.clientWidth, bare.clientHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    unsigned long long sum = 1469598103934665603ULL;  // FNV-1a
    for (int i = 0; i < 4 * count; ++i)
        sum = (sum ^ pixels[i]) * 1099511628211ULL;
    for (int i = 0; i < 4 * count; i += 4) {
        if (pixels[i] | pixels[i + 1] | pixels[i + 2])
            ++*litPixels;
    }
    return sum;
}

// Draws each frame by both paths from the same animation state and compares
// the pictures: the bare loop must draw exactly what the program draws.
int CheckSamePictures(const Phase& phase)
{
    ConfigureProgramPhase(phase);
    SetPhaseState();
    int same = 0;
    int lit = 0;
    for (int f = 0; f < kCheckFrames; ++f) {
        TakeProgramAnimation();
        int programLit = 0;
        int bareLit = 0;
        if (!RunProgramFrame())
            return 0;
        unsigned long long programSum = FrameChecksum(&programLit);
        RestoreBareState();
        if (!RunFrame())
            return 0;
        unsigned long long bareSum = FrameChecksum(&bareLit);
        if (programSum == bareSum && programLit == bareLit && bareLit > 0)
            ++same;
        lit += bareLit;
    }
    printf("check %s identical %d of %d lit_pixels %d\n", phase.name, same, kCheckFrames,
           lit / kCheckFrames);
    fflush(stdout);
    demo.benchState = kBenchIdle;
    return 1;
}
