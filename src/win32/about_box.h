// The about dialog and its light grey painting.
#ifndef QUARBLE_ABOUT_BOX_H
#define QUARBLE_ABOUT_BOX_H

#include <windows.h>

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Paints a dialog's background and static controls light grey.
INT_PTR PaintDialogGray(HWND window, UINT message, HDC hdc);

#endif
