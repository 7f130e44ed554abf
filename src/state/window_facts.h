// What the programs' main window is, whichever system draws it: its caption,
// its class, and its sizes in client pixels.
#ifndef QUARBLE_WINDOW_FACTS_H
#define QUARBLE_WINDOW_FACTS_H

// The caption at start; the benchmark later writes its progress there.
const char kWindowTitle[] = "Dravik's Quarble Application";

// The window class (and, on Windows, the menu resource's name).
const char kClassName[] = "Quarble";

// The client size the Windows program gets by default on a 1280x1024 screen,
// where the system chooses it: the other programs start at this size, so
// that figures from all of them compare without resizing.
const int kDefaultClientWidth = 952;
const int kDefaultClientHeight = 722;

// The small window's client edge ("-q" and the Q key), a square.
const int kSmallClientEdge = 256;

// Where a program started small goes on its first Q: the window's outer
// rectangle on Windows, the client area on X.
const int kPresetRestoreX = 50;
const int kPresetRestoreY = 50;
const int kPresetRestoreWidth = 400;
const int kPresetRestoreHeight = 300;

#endif
