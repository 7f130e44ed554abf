// poke for the native program: what a user's other tools could do to its
// window from outside its process: read its caption and place, minimize,
// restore, size, and ask it to close as a window manager would.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Searches only the root's direct children and returns the first one whose class is Quarble, or 0
// when the query fails or nothing matches.
static Window FindMain(Display* display)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XClassHint hint = {nullptr, nullptr};
        if (XGetClassHint(display, children[i], &hint)) {
            if (hint.res_class && strcmp(hint.res_class, "Quarble") == 0)
                found = children[i];
            // Xlib allocates both strings for each window asked, so they are freed whether or not
            // the class matched.
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    XFree(children);
    return found;
}

// A window without a name prints nothing and still returns 0.
static int PrintCaption(Display* display, Window window)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        printf("%s\n", name);
        XFree(name);
    }
    return 0;
}

// The window is its client area: the outer and client sizes are the same.
static int PrintPlace(Display* display, Window window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // The position in attributes is relative to the parent window, so the window's own corner (0,
    // 0) is translated to root coordinates instead.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    // Any window that is not viewable counts as minimized, including one that minimize below has
    // unmapped.
    int iconic = attributes.map_state != IsViewable;
    printf("%d %d %d %d %d %d %d\n", x, y, attributes.width, attributes.height, attributes.width,
           attributes.height, iconic);
    return 0;
}

// Only sends the request and does not wait for an answer; closing the window is left to the
// program that receives it.
static int AskToClose(Display* display, Window window)
{
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 makes the data an array of longs, where the protocol atom comes first and the time
    // second.
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: poke caption|place|minimize|restore|close|client W H\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "poke: no display\n");
        return 1;
    }
    Window window = FindMain(display);
    // Stays 1 for no window, an unknown command, or client without both sizes; a missing command
    // returns 2 above.
    int result = 1;
    const char* command = argv[1];
    if (!window)
        fprintf(stderr, "poke: no window of class Quarble\n");
    else if (strcmp(command, "caption") == 0)
        result = PrintCaption(display, window);
    else if (strcmp(command, "place") == 0)
        result = PrintPlace(display, window);
    else if (strcmp(command, "minimize") == 0)
        // What a window manager does on the request; without one, nobody would.
        result = (XIconifyWindow(display, window, DefaultScreen(display)),
                  XUnmapWindow(display, window), 0);
    else if (strcmp(command, "restore") == 0)
        result = (XMapWindow(display, window), 0);
    else if (strcmp(command, "close") == 0)
        result = AskToClose(display, window);
    else if (strcmp(command, "client") == 0 && argc == 4)
        result = (XResizeWindow(display, window, (unsigned)atoi(argv[2]), (unsigned)atoi(argv[3])), 0);
    // Waits until the server has processed the queued requests, so that they have reached it
    // before this process ends.
    XSync(display, False);
    XCloseDisplay(display);
    return result;
}
