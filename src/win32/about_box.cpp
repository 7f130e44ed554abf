/*
 * Gives a dialog a light grey background; AboutDlgProc ends the dialog on OK or Cancel and passes
 * other messages to the painting.
 */
#include "win32/about_box.h"

static const COLORREF kLightGray = 0xC0C0C0;

INT_PTR PaintDialogGray(HWND window, UINT message, HDC hdc)
{
    if (message == WM_ERASEBKGND) {
        RECT rect;
        GetClientRect(window, &rect);
        FillRect(hdc, &rect, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
        return 1;
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // The text background must match the returned brush, or text would stand in boxes of
        // another colour.
        SetBkColor(hdc, kLightGray);
        return (INT_PTR)GetStockObject(LTGRAY_BRUSH);
    }
    return 0;
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    // Both kinds of message painted there carry their device context in wParam.
    return PaintDialogGray(dialog, message, (HDC)wParam);
}
