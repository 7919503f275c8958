// Whether a window is shown and whether it takes input.
#include "platform/core/user/model.h"

namespace win32 {

using namespace core;
using namespace core::user;

// Returns the visibility from before the call, not success, so FALSE also means the window was
// hidden. Asking for the state it already has changes nothing and does not reach the back end.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
    Window* w = WindowOf(hwnd);
    if (!w) return FALSE;
    bool wasVisible = w->visible;
    bool show = cmdShow != SW_HIDE;
    if (show == wasVisible) return wasVisible ? TRUE : FALSE;
    w->visible = show;
    if (show && !w->IsChild()) InvalidateRect(hwnd, nullptr, TRUE);
    if (!show) ValidateAll(*w);
    if (Backend* b = GetBackend()) b->WindowShown(hwnd, show);
    return wasVisible ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = WindowOf(hwnd);
    if (!w) return FALSE;
    bool wasDisabled = !w->enabled;
    bool enabled = enable != FALSE;
    if (w->enabled != enabled) {
        // Stored before WM_ENABLE goes out, so a handler that calls IsWindowEnabled sees the new
        // state. The handler may destroy the window, so w is not used after the send.
        w->enabled = enabled;
        SendMessageA(hwnd, WM_ENABLE, enabled ? TRUE : FALSE, 0);
        if (Backend* b = GetBackend()) b->WindowEnabled(hwnd, enabled);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return w && w->enabled ? TRUE : FALSE;
}

}  // namespace win32
