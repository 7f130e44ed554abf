// Entry point of the X11 program: switches, window, then the loop that
// renders as fast as it can.
#include <signal.h>

#include "input/command_line.h"
#include "x11/x11_heap.h"
#include "x11/x11_window.h"

int main(int argc, char** argv)
{
    PinHeapUnlessChosen();
    // A reader that goes away must not end the program that writes results.
    signal(SIGPIPE, SIG_IGN);
    for (int i = 1; i < argc; ++i)
        ParseCommandLine(argv[i]);
    if (!CreateMainWindow(1))
        return 1;
    return RunEventLoop();
}
