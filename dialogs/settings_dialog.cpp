/*
 * Fills the controls from the stored speed and App.CheckBackground. OK hands the choices to
 * SetRefreshInterval and SetCheckBackground, while Cancel closes the dialog without calling
 * either.
 */
#include "dialogs/settings_dialog.h"

#include "resources/resource_ids.h"
#include "storage/settings_store.h"

using namespace win32;

namespace {

struct Speed {
    int button;
    INT interval;
};
// In the order OK looks at them.
constexpr Speed kSpeeds[] = {
    {IDC_SPEED_FAST, 50}, {IDC_SPEED_NORMAL, 100}, {IDC_SPEED_SLOW, 200}, {IDC_SPEED_TURTLE, 700}};

}  // namespace

INT_PTR SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        INT stored = ReadSettingInt("Settings", "TimerSpeed", 100);
        // A stored interval that is not in the table, such as 150, leaves every speed button
        // unchecked.
        for (const Speed& s : kSpeeds)
            SendDlgItemMessageA(dialog, s.button, BM_SETCHECK, s.interval == stored ? BST_CHECKED : BST_UNCHECKED, 0);
        SendDlgItemMessageA(dialog, IDC_CHECK_BACKGROUND, BM_SETCHECK, static_cast<WPARAM>(App.CheckBackground), 0);
        return FALSE;  // no initial keyboard focus
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // With no speed button checked the loop ends without a call, so OK then leaves the
            // interval as it was; the background choice below is applied either way.
            for (const Speed& s : kSpeeds) {
                if (IsDlgButtonChecked(dialog, s.button) == BST_CHECKED) {
                    SetRefreshInterval(s.interval, App.SettingsOwner);
                    break;
                }
            }
            SetCheckBackground(IsDlgButtonChecked(dialog, IDC_CHECK_BACKGROUND) == BST_CHECKED ? 1 : 0, nullptr);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
