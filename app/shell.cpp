/*
 * Asks before unsaved work is dropped at the end of the program, and shows the settings and about
 * dialogs, which hold their command until they are closed.
 */
#include "app/shell.h"

#include "dialogs/about_dialog.h"
#include "dialogs/settings_dialog.h"
#include "program/guards.h"
#include "resources/resource_ids.h"

using namespace win32;

void CloseRequest(HWND window) {
    // A nonzero answer leaves the window and its image alone.
    if (ConfirmDiscard() == 0) PostMessageA(window, WM_DESTROY, 0, 0);
}

// Asks like the close request: ending without the question would drop unsaved work.
void ExitCommand(HWND window) {
    if (ConfirmDiscard() == 0) DestroyWindow(window);
}

void SettingsCommand(HWND window) {
    App.SettingsOwner = window;
    DialogBoxParamA(App.Instance, MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, SettingsDialogProc, 0);
}

void AboutCommand(HWND) {
    DialogBoxParamA(App.Instance, MAKEINTRESOURCEA(IDD_ABOUT), nullptr, AboutDialogProc, 0);
}
