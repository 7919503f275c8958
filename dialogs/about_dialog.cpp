/*
 * Closes the dialog with result 1 on OK and Cancel alike, leaving other messages unhandled.
 */
#include "dialogs/about_dialog.h"

using namespace win32;

INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) return FALSE;
    WORD id = LOWORD(wParam);
    if (id != IDOK && id != IDCANCEL) return FALSE;
    EndDialog(dialog, 1);
    return TRUE;
}
