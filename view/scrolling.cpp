#include "view/scrolling.h"

#include <algorithm>

#include "view/zoom.h"
#include "view/zoom_steps.h"

using namespace win32;

namespace {

constexpr INT kLine = 32;        // window pixels per arrow key or scroll-bar arrow
constexpr INT kWheelLines = 3;   // lines per notch of the wheel

INT StatusBarHeight() {
    RECT r{};
    return GetWindowRect(App.StatusBar, &r) ? r.bottom - r.top : 0;
}

// The bar's position after asking for pos; the page and range are set too when given.
INT SetBar(HWND window, int bar, INT pos, INT length = -1, INT page = 0) {
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, pos, 0};
    if (length >= 0) {
        info.fMask |= SIF_RANGE | SIF_PAGE;
        info.nMax = std::max(length - 1, 0);
        info.nPage = static_cast<UINT>(std::max(page, 0));
    }
    return SetScrollInfo(window, bar, &info, TRUE);
}

// The room the client area and the shown bars give together, and the lengths to be scrolled at a
// zoom: across, the image; down, the toolbar and the status bar too, so the last row can be
// scrolled out from under the status bar.
struct Room {
    INT fullWidth, fullHeight;
    INT width, height;
};

Room RoomAt(HWND window, const ZoomLevel& z) {
    RECT client{};
    GetClientRect(window, &client);
    LONG style = GetWindowLongA(window, GWL_STYLE);
    return Room{client.right + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0),
                client.bottom + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0),
                Zoomed(App.ImageWidth, z), App.ToolbarOffset + Zoomed(App.ImageHeight, z) + StatusBarHeight()};
}

struct ScrollKey {
    WORD key;
    UINT message;
    WORD code;
};
// Home and End go to the top-left and the bottom-right corner.
constexpr ScrollKey kScrollKeys[] = {
    {VK_LEFT, WM_HSCROLL, SB_LINELEFT},  {VK_RIGHT, WM_HSCROLL, SB_LINERIGHT}, {VK_UP, WM_VSCROLL, SB_LINEUP},
    {VK_DOWN, WM_VSCROLL, SB_LINEDOWN},  {VK_PRIOR, WM_VSCROLL, SB_PAGEUP},    {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN},
    {VK_HOME, WM_HSCROLL, SB_LEFT},      {VK_HOME, WM_VSCROLL, SB_TOP},        {VK_END, WM_HSCROLL, SB_RIGHT},
    {VK_END, WM_VSCROLL, SB_BOTTOM},
};

}  // namespace

RECT CanvasRect(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return RECT{0, App.ToolbarOffset, client.right, std::max(client.bottom - StatusBarHeight(), App.ToolbarOffset)};
}

bool FitsCanvas(HWND window, INT zoomMode) {
    Room r = RoomAt(window, ZoomLevelOf(zoomMode));
    return r.width <= r.fullWidth && r.height <= r.fullHeight;
}

// A bar that shows takes room from the other direction, which may then need its bar too.
void UpdateScrollBars(HWND window) {
    Room r = RoomAt(window, CurrentZoomLevel());
    INT barWidth = GetSystemMetrics(SM_CXVSCROLL), barHeight = GetSystemMetrics(SM_CYHSCROLL);
    bool across = r.width > r.fullWidth, down = r.height > r.fullHeight;
    if (across && !down) down = r.height > r.fullHeight - barHeight;
    if (down && !across) across = r.width > r.fullWidth - barWidth;
    App.ScrollX = SetBar(window, SB_HORZ, App.ScrollX, r.width, r.fullWidth - (down ? barWidth : 0));
    App.ScrollY = SetBar(window, SB_VERT, App.ScrollY, r.height, r.fullHeight - (across ? barHeight : 0));
}

bool ScrollTo(HWND window, INT x, INT y) {
    INT oldX = App.ScrollX, oldY = App.ScrollY;
    App.ScrollX = SetBar(window, SB_HORZ, x);
    App.ScrollY = SetBar(window, SB_VERT, y);
    if (App.ScrollX == oldX && App.ScrollY == oldY) return false;
    // Erased: the marquee may lie outside the image, where nothing else paints over it.
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

void ScrollBarCommand(HWND window, int bar, WORD code) {
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window, bar, &info);
    INT pos = info.nPos;
    INT page = static_cast<INT>(info.nPage);
    switch (code) {
    case SB_LINEUP: pos -= kLine; break;
    case SB_LINEDOWN: pos += kLine; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    case SB_TOP: pos = info.nMin; break;
    case SB_BOTTOM: pos = info.nMax; break;
    default: return;
    }
    if (bar == SB_HORZ)
        ScrollTo(window, pos, App.ScrollY);
    else
        ScrollTo(window, App.ScrollX, pos);
}

bool ScrollKeyDown(HWND window, WPARAM key) {
    bool handled = false;
    for (const ScrollKey& k : kScrollKeys)
        if (k.key == key) {
            SendMessageA(window, k.message, MAKEWPARAM(k.code, 0), 0);
            handled = true;
        }
    return handled;
}

void WheelTurned(HWND window, WPARAM wParam, LPARAM lParam) {
    WORD keys = GET_KEYSTATE_WPARAM(wParam);
    if (keys & MK_CONTROL) {
        POINT pointer{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window, &pointer);
        // A fine wheel turns by less than a notch at a time; the steps wait for whole notches.
        App.ZoomWheel += GET_WHEEL_DELTA_WPARAM(wParam);
        for (; App.ZoomWheel >= WHEEL_DELTA; App.ZoomWheel -= WHEEL_DELTA) ZoomStep(window, 1, pointer);
        for (; App.ZoomWheel <= -WHEEL_DELTA; App.ZoomWheel += WHEEL_DELTA) ZoomStep(window, -1, pointer);
        return;
    }
    INT step = -GET_WHEEL_DELTA_WPARAM(wParam) * kWheelLines * kLine / WHEEL_DELTA;
    if (keys & MK_SHIFT)
        ScrollTo(window, App.ScrollX + step, App.ScrollY);
    else
        ScrollTo(window, App.ScrollX, App.ScrollY + step);
}

void PanButtonDown(LPARAM position) {
    App.Panning = 1;
    App.PanPointer = POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
}

// A move without the middle button ends a drag whose release went elsewhere.
void PanMouseMove(HWND window, WPARAM keys, LPARAM position) {
    if (!App.Panning) return;
    if (!(keys & MK_MBUTTON)) {
        App.Panning = 0;
        return;
    }
    POINT p{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    ScrollTo(window, App.ScrollX - (p.x - App.PanPointer.x), App.ScrollY - (p.y - App.PanPointer.y));
    App.PanPointer = p;
}

void PanButtonUp() { App.Panning = 0; }
