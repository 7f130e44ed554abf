// What a shell with a window shows of the state: its caption and its size.
// The portable code does not call these; it keeps what the window should
// show in the record (demo.caption, demo.smallWindow), and the shells with a
// window (Win32, X11) show it after each frame step and key through
// ShowWindowState (state/shell_window.cpp, linked only where it is called).
// A shell without a window (off-screen) defines none of them.
#ifndef QUARBLE_SHELL_WINDOW_H
#define QUARBLE_SHELL_WINDOW_H

// Sets the main window's caption.
void ShellSetCaption(const char* text);

// Gives the window its small size about its centre, or the saved one back.
void ShellSetSmallWindow(int makeSmall);

// Shows what changed in the record since the last call: demo.caption as
// the caption, demo.smallWindow as the window's size.
void ShowWindowState();

#endif
