#include "state/tick_source.h"

static TickSourceFn tickSource = nullptr;

DWORD CurrentTick()
{
    return tickSource ? tickSource() : GetTickCount();
}

void SetTickSource(TickSourceFn source)
{
    tickSource = source;
}
