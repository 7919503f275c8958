#include "app/shell.h"

#include "dialogs/about_dialog.h"
#include "dialogs/settings_dialog.h"
#include "resources/resource_ids.h"

using namespace win32;

INT ConfirmDiscard() {
    if (App.Modified != 1) return 0;
    int answer = MessageBoxA(nullptr, "画像は変更されています。\n保存をせずに画像を閉じますか？", "Lumatrove",
                             MB_ICONWARNING | MB_YESNO);
    return answer == IDYES ? 0 : 1;
}

void SetModified(INT value) { App.Modified = value; }

void ShowNoImageNotice() { MessageBoxA(nullptr, "ファイルが開かれていません", "ERROR", MB_OK); }

INT RequireImage() {
    if (App.ImageLoaded) return 1;
    ShowNoImageNotice();
    return 0;
}

void CloseRequest(HWND window) {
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
