// What the rest of the core needs from the user subsystem.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/codecs/icon_decoder.h"

namespace win32::core {
struct Bitmap;
}

namespace win32::core::user {

// The one nested modal loop of message boxes, file dialogs and dialogs. It disables the owner (the
// top-level window of it) when one is given and it is enabled, then calls done() before every
// message, so done() may open the modal UI on its first call, once the owner is disabled. It pumps
// the queue without accelerator translation, waits through the back end when idle, and leaves when
// done() returns true (the result is what done() wrote) or at WM_QUIT, which it posts again (the
// result is then 0). Without a back end it leaves with 0 once the queue is idle.
int RunModalLoop(HWND owner, const std::function<bool(int* result)>& done);

// Non-client sizes of top-level windows, one table that back ends match.
struct WindowMetrics {
    int frame;         // each side of a window with a frame
    int caption;       // title bar of a WS_CAPTION window
    int menuBar;       // one row of a window menu
    int statusBar;     // height of a status bar
    int scrollBar;     // width of a vertical scroll bar, height of a horizontal one
    int toolbarBorder;     // above and below a toolbar's buttons, and before the first
    int toolbarPadding;    // a toolbar button's size beyond its image, in each direction
    int toolbarSeparator;  // width of a toolbar separator
    int defaultWidth;  // outer size of a CW_USEDEFAULT window
    int defaultHeight;
};
const WindowMetrics& Metrics();

// A child window that fits itself along an edge of its parent's client area at the full width,
// `thickness` pixels high; MoveWindow on it ignores the requested rectangle and refits it.
enum class DockEdge { Top, Bottom };
void DockToParent(HWND child, DockEdge edge, int thickness);

// The 32-bit client framebuffer of a top-level window; null for other windows.
Bitmap* ClientSurface(HWND hwnd);
// LoadIconA and LoadImageA(IMAGE_ICON): the resource's image nearest to cx x cy (the first when
// both are 0), one shared handle each.
HICON LoadIconResource(HINSTANCE instance, LPCSTR name, int cx, int cy);

}  // namespace win32::core::user
