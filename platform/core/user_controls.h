// The predefined controls that dialogs are built of: their classes, procedures and own state.
#pragma once

#include "platform/core/user_model.h"

namespace win32::core::user {

// Registers every predefined control class that is not registered yet.
void RegisterControlClasses();

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TrackbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

bool IsDefaultPushButton(HWND hwnd);
// A control takes the user's clicks only while it is shown and it and its parent are enabled.
bool TakesClicks(HWND hwnd);
// Sends WM_COMMAND with a notification code to a control's parent.
void NotifyParent(HWND control, WORD code);

// A window's own state of type T, made on first use; null for a bad handle or another type.
template <class T>
T* OwnStateOf(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    if (!w) return nullptr;
    if (!w->ownState.has_value()) w->ownState = T{};
    return std::any_cast<T>(&w->ownState);
}

}  // namespace win32::core::user
