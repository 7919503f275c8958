// A window's own scroll bars: their range, page and position, shown while the page is smaller than
// the range, and the input a desktop hands back for them.
#include <algorithm>

#include "platform/core/user/model.h"

namespace win32::core::user {

namespace {

DWORD StyleOf(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// Scrollable while at least one position lies outside the page: 0 to 99 holds 100 positions, so a
// page of 99 scrolls and one of 100 does not. The 64-bit sums keep extreme ranges from
// overflowing.
bool Scrollable(const ScrollBar& b) {
    return b.max > b.min && static_cast<std::int64_t>(b.page) <= std::int64_t{b.max} - b.min;
}

// The page at most the range; the position where a whole page still lies within the range.
void Normalise(ScrollBar& b) {
    // For 0 to 99 with a page of 10, the range is 100 and the last position 99 - 10 + 1 = 90, so a
    // position of 95 becomes 90. A range whose max lies well below min counts as 0.
    std::int64_t range = std::max<std::int64_t>(std::int64_t{b.max} - b.min + 1, 0);
    b.page = static_cast<UINT>(std::min<std::int64_t>(b.page, range));
    // A page of 0 counts as 1 here, which lets the position reach max itself.
    std::int64_t last = std::int64_t{b.max} - std::max<std::int64_t>(b.page, 1) + 1;
    // Raising the upper bound to min keeps the clamp's bounds in order when the range is reversed.
    b.pos = static_cast<int>(std::clamp<std::int64_t>(b.pos, b.min, std::max<std::int64_t>(last, b.min)));
    b.trackPos = static_cast<int>(std::clamp<std::int64_t>(b.trackPos, b.min, std::max<std::int64_t>(last, b.min)));
}

ScrollBar* BarOf(HWND hwnd, int bar) {
    Window* w = WindowOf(hwnd);
    if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    // The pointer leads into the window itself and must not outlive it.
    return &w->scrollBars[bar];
}

}  // namespace

bool ScrollBarOf(HWND hwnd, int bar, ScrollBarView* view) {
    const ScrollBar* b = BarOf(hwnd, bar);
    if (!b || !view) return false;
    const Window& w = *WindowOf(hwnd);
    int thickness = Metrics().scrollBar;
    view->shown = (w.style & StyleOf(bar)) != 0;
    // The bars lie just outside the client area, below it or to its right, so client coordinates
    // never overlap them.
    view->rect = bar == SB_HORZ ? RECT{0, w.clientHeight, w.clientWidth, w.clientHeight + thickness}
                                : RECT{w.clientWidth, 0, w.clientWidth + thickness, w.clientHeight};
    view->min = b->min;
    view->max = b->max;
    view->page = b->page;
    view->pos = b->pos;
    return true;
}

void PostScrollInput(HWND hwnd, int bar, WORD code, int position) {
    ScrollBar* b = BarOf(hwnd, bar);
    if (!b) return;
    // Only the thumb codes bring a position; the others send the last tracked one. The bar's pos
    // stays as it was until the program calls SetScrollInfo.
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        b->trackPos = position;
        Normalise(*b);
    }
    // The message has 16 bits for the position: 70000 arrives as 4464. The full value is read
    // through SIF_TRACKPOS.
    PostInput(hwnd, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(b->trackPos)), 0);
}

void PostWheelInput(HWND hwnd, WPARAM keys, int delta, int clientX, int clientY) {
    Window* w = WindowOf(hwnd);
    if (!w) return;
    POINT origin = ClientOrigin(*w);
    // Wheel messages carry screen coordinates, unlike the other mouse input, hence the added
    // origin.
    PostInput(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(delta)),
              MAKELPARAM(static_cast<WORD>(clientX + origin.x), static_cast<WORD>(clientY + origin.y)));
}

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL) {
    ScrollBar* b = BarOf(hwnd, bar);
    if (!b || !info || info->cbSize != sizeof(SCROLLINFO)) return 0;
    ScrollBar before = *b;
    if (info->fMask & SIF_RANGE) {
        b->min = info->nMin;
        b->max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) b->page = info->nPage;
    if (info->fMask & SIF_POS) b->pos = info->nPos;
    // Done once all fields are in, so a new position is held to the new range and not the old.
    Normalise(*b);
    // Read before PlaceWindow, after which the bar is not touched again and the window is checked
    // afresh.
    int pos = b->pos;
    bool changed = b->min != before.min || b->max != before.max || b->page != before.page || b->pos != before.pos;
    Window* w = WindowOf(hwnd);
    bool shown = Scrollable(*b);
    // The style bit is the record of whether the bar shows. The two differ here, so flipping the
    // bit brings it into line, and the window is placed again with its rectangle unchanged.
    if (shown != ((w->style & StyleOf(bar)) != 0)) {
        w->style ^= StyleOf(bar);
        changed = true;
        PlaceWindow(hwnd, w->rect, false);
    }
    if (changed && IsWindow(hwnd))
        if (Backend* backend = GetBackend()) backend->ScrollBarsChanged(hwnd);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    const ScrollBar* b = BarOf(hwnd, bar);
    if (!b || !info || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = b->min;
        info->nMax = b->max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = b->page;
    if (info->fMask & SIF_POS) info->nPos = b->pos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b->trackPos;
    return TRUE;
}

}  // namespace win32
