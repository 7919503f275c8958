/*
 * Asks before unsaved changes are dropped and stops image commands while nothing is loaded.
 */
#include "program/guards.h"

using namespace win32;

INT ConfirmDiscard() {
    if (App.Modified != 1) return 0;
    int answer = MessageBoxA(nullptr, "画像は変更されています。\n保存をせずに画像を閉じますか？", "Lumatrove",
                             MB_ICONWARNING | MB_YESNO);
    // 0 lets the caller go on; No gives 1, and the open functions then return early.
    return answer == IDYES ? 0 : 1;
}

void SetModified(INT value) { App.Modified = value; }

void ShowNoImageNotice() { MessageBoxA(nullptr, "ファイルが開かれていません", "ERROR", MB_OK); }

INT RequireImage() {
    if (App.ImageLoaded) return 1;
    ShowNoImageNotice();
    return 0;
}
