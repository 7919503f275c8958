// A dialog's items: its child windows found by control id, and the messages sent to them.
#include "platform/core/user/model.h"

namespace win32 {

using namespace core::user;

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = WindowOf(dialog);
    if (!w) return nullptr;
    for (HWND child : w->children)
        if (Window* c = WindowOf(child); c && c->id == id) return child;
    return nullptr;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, msg, wParam, lParam) : 0;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

}  // namespace win32
