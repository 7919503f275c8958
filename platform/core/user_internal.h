// What the rest of the core needs from the user subsystem.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/icon_decoder.h"

namespace win32::core {
struct Bitmap;
}

namespace win32::core::user {

// Deadline of the earliest timer on the back end's clock, or kNoDeadline.
std::uint64_t NextTimerDeadline();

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
    int toolbarBorder;     // above and below a toolbar's buttons, and before the first
    int toolbarPadding;    // a toolbar button's size beyond its image, in each direction
    int toolbarSeparator;  // width of a toolbar separator
    int defaultWidth;  // outer size of a CW_USEDEFAULT window
    int defaultHeight;
};
const WindowMetrics& Metrics();

// A back end resized a top-level window: the client area becomes w x h, the outer rectangle
// follows, the framebuffer is resized and the window gets WM_SIZE.
void ResizeClient(HWND hwnd, int width, int height);

// A child window that fits itself along an edge of its parent's client area at the full width,
// `thickness` pixels high; MoveWindow on it ignores the requested rectangle and refits it.
enum class DockEdge { Top, Bottom };
void DockToParent(HWND child, DockEdge edge, int thickness);

// The 32-bit client framebuffer of a top-level window; null for other windows.
Bitmap* ClientSurface(HWND hwnd);
// A window's text and class name as stored, without sending any message; empty for a bad handle.
std::string WindowText(HWND hwnd);
std::string WindowClassName(HWND hwnd);

// What a cursor shows: a system cursor (its IDC_ number, no frames), or the frames of a cursor
// file or icon, ready to show, and the steps that show them in turn (ms 0: a still cursor).
struct CursorShape {
    WORD systemId = 0;
    std::vector<IconImage> frames;
    struct Step {
        int frame;
        int ms;
    };
    std::vector<Step> steps;
};
bool CursorShapeOf(HCURSOR cursor, CursorShape* shape);
// An icon's picture; false for a system cursor or anything that is not an icon or cursor.
bool IconImageOf(HICON icon, IconImage* image);
HCURSOR CurrentCursor();
// The icon of a window's class for a title bar (small) or a task switcher; the large one stands
// in for a missing small one. IconImageOf gives its picture.
HICON WindowIcon(HWND hwnd, bool small);
// LoadIconA and LoadImageA(IMAGE_ICON): the resource's image nearest to cx x cy (the first when
// both are 0), one shared handle each.
HICON LoadIconResource(HINSTANCE instance, LPCSTR name, int cx, int cy);

// A toolbar's buttons as a desktop shows them, in order. A click is handed back as mouse input
// to the toolbar (WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP in its client coordinates, and
// WM_MOUSELEAVE); the core decides what it sends.
struct ToolbarButtonView {
    RECT rect;  // in the toolbar's client area
    bool separator;
    bool enabled;
    bool hot;      // under the pointer
    bool pressed;  // held down with the pointer on it
    WORD command;
    IconImage image;     // its cell of the toolbar's strip; width 0 when the strip has none
    IconImage hotImage;  // its cell of the hot image list; width 0 when there is none
};
bool ToolbarButtonsOf(HWND toolbar, std::vector<ToolbarButtonView>* buttons);
// The same input from a desktop whose own buttons take the pointer: it entered, pressed, released
// or left the button at a position (index -1: no button), queued as the mouse input at its centre.
enum class ToolbarInput { Enter, Press, Release, Leave };
void PostToolbarInput(HWND toolbar, int index, ToolbarInput input);

void Reset();

}  // namespace win32::core::user
