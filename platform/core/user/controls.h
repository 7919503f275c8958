// The predefined controls that dialogs are built of: their classes, procedures and own state.
#pragma once

#include "platform/core/user/model.h"

namespace win32::core::user {

// Registers every predefined control class that is not registered yet.
void RegisterControlClasses();

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TrackbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

LRESULT ToolbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

bool IsDefaultPushButton(HWND hwnd);
// Tells the back end that a control's visible state changed.
void AnnounceChange(HWND control);

// An image list of a bitmap resource's cells, cx pixels wide; null when it cannot be loaded.
HIMAGELIST LoadImageList(HINSTANCE instance, LPCSTR bitmap, int cx, COLORREF mask);
// A copy of one cell; width 0 for a bad handle or index.
IconImage ImageListCell(HIMAGELIST list, int index);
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
