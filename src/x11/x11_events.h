// What the X11 program does with each event.
#ifndef QUARBLE_X11_EVENTS_H
#define QUARBLE_X11_EVENTS_H

union _XEvent;

// Sizes, keys (through the key table), F1 and F2, closing, exposure.
void HandleEvent(_XEvent* event);

#endif
