// The up-down control: two arrows that step a position within a range and tell the parent with
// WM_VSCROLL. Without a buddy window nothing else changes.
#include <algorithm>

#include "platform/core/user/controls.h"

namespace win32::core::user {

namespace {

// The platform's default range has 100 as its lower limit and 0 as its upper one: the up arrow
// steps toward 0.
struct UpDownState {
    LONG lower = 100;
    LONG upper = 0;
    LONG pos = 0;
    bool pressed = false;
};

void Step(UpDownState& s, bool up) {
    LONG toward = up ? s.upper : s.lower;
    if (s.pos < toward) ++s.pos;
    if (s.pos > toward) --s.pos;
}

void Notify(HWND hwnd, WORD code, LONG pos) {
    const Window* w = WindowOf(hwnd);
    if (!w || !WindowOf(w->parent)) return;
    SendMessageA(w->parent, WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

}  // namespace

LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    UpDownState* s = OwnStateOf<UpDownState>(hwnd);
    if (!s) return 0;
    switch (msg) {
        case UDM_GETPOS:
            return s->pos;
        case WM_LBUTTONDOWN: {
            if (!TakesClicks(hwnd)) return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            bool up = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))) < r.bottom / 2;
            s->pressed = true;
            Step(*s, up);
            Notify(hwnd, SB_THUMBPOSITION, s->pos);
            return 0;
        }
        case WM_LBUTTONUP:
            if (!s->pressed) return 0;
            s->pressed = false;
            Notify(hwnd, SB_ENDSCROLL, s->pos);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace win32::core::user
