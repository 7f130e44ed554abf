#include "swap_pacing.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fault_gl.h"

namespace {

enum SwapMode { kSwapReal, kSwapPaced, kSwapIgnoresInterval };

// Like the faults: anything unknown ends the process.
SwapMode ReadSwapMode()
{
    const char* value = getenv("QUARBLE_GL_SWAP");
    if (!value || !*value)
        return kSwapReal;
    if (strcmp(value, "paced") == 0)
        return kSwapPaced;
    if (strcmp(value, "ignores-interval") == 0)
        return kSwapIgnoresInterval;
    fprintf(stderr, "QUARBLE_GL_SWAP=%.64s is none of: paced ignores-interval (or empty)\n", value);
    fflush(stderr);
    EndProcessForBadSetting();
    return kSwapReal;
}

const SwapMode kSwapMode = ReadSwapMode();
const long long kRefreshPeriodNs = 1000000000LL / 60;

int interval = 1;  // the driver's default: vertical sync on

}  // namespace

int SwapPacingOn()
{
    return kSwapMode != kSwapReal;
}

void SetSwapInterval(int value)
{
    interval = value;
}

int SwapIntervalInForce()
{
    return kSwapMode == kSwapIgnoresInterval ? 1 : interval;
}

// As a swap that waits for the display's vertical blank: until the next
// boundary of the refresh period.
void PaceSwap()
{
    if (kSwapMode == kSwapIgnoresInterval || (kSwapMode == kSwapPaced && interval != 0))
        WaitUntilNs((MonotonicNs() / kRefreshPeriodNs + 1) * kRefreshPeriodNs);
}
