#include "state/shell_window.h"

#include <cstdio>
#include <cstring>

#include "state/demo_state.h"
#include "state/window_facts.h"

// Each only when it changed: a caption set again would flicker, and a window
// sized again would lose the rectangle it restores to.
void ShowWindowState()
{
    if (strcmp(demo.shownCaption, demo.caption) != 0) {
        snprintf(demo.shownCaption, sizeof demo.shownCaption, "%s", demo.caption);
        ShellSetCaption(demo.caption[0] != '\0' ? demo.caption : kWindowTitle);
    }
    if (demo.shownSmall != demo.smallWindow) {
        demo.shownSmall = demo.smallWindow;
        ShellSetSmallWindow(demo.smallWindow);
    }
}
