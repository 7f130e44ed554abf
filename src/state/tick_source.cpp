#include "state/tick_source.h"

static TickSourceFn tickSource = nullptr;

Tick CurrentTick()
{
    return tickSource ? tickSource() : ShellTick();
}

void SetTickSource(TickSourceFn source)
{
    tickSource = source;
}
