// The trackbar: a position within a range. The program sets them without notice; the user's keys
// and drags along its width move it and tell the parent with WM_HSCROLL.
#include <algorithm>

#include "platform/core/user/controls.h"

namespace win32::core::user {

namespace {

// Keeps a position within a range and moves it by message, key or pointer. TrackbarProc passes
// each message to Handle, which clamps new positions and tells the parent of the user's moves,
// then compares the state with a copy taken before and announces a difference to the back end.
// Keys are looked up as scroll codes and turned into a new position, while pointer coordinates are
// mapped through the channel. Changes by TBM_SETPOS and TBM_SETRANGE send the parent nothing.
struct TrackbarState {
    LONG min = 0;
    LONG max = 100;
    LONG pos = 0;
    bool dragging = false;
};

// Takes a long long so that a step past the limits of LONG arrives here unwrapped. The minimum is
// tested last, so it wins when max lies below min.
LONG Clamped(const TrackbarState& s, long long pos) {
    if (pos > s.max) pos = s.max;
    if (pos < s.min) pos = s.min;
    return static_cast<LONG>(pos);
}

// One fifth of the range, as the platform's default page.
long long PageOf(const TrackbarState& s) { return std::max<long long>(1, (static_cast<long long>(s.max) - s.min) / 5); }

struct KeyMove {
    WORD vk;
    WORD code;
};
constexpr KeyMove kKeyMoves[] = {
    {VK_LEFT, TB_LINEUP},   {VK_UP, TB_LINEUP},     {VK_RIGHT, TB_LINEDOWN}, {VK_DOWN, TB_LINEDOWN},
    {VK_PRIOR, TB_PAGEUP},  {VK_NEXT, TB_PAGEDOWN}, {VK_HOME, TB_TOP},       {VK_END, TB_BOTTOM},
};

const KeyMove* KeyMoveOf(WPARAM vk) {
    auto it = std::find_if(std::begin(kKeyMoves), std::end(kKeyMoves), [vk](const KeyMove& k) { return k.vk == vk; });
    return it == std::end(kKeyMoves) ? nullptr : it;
}

// The result may lie outside the range and must go through Clamped: from 95 in 0 to 100, a page
// down gives 115, which becomes 100.
long long MovedBy(const TrackbarState& s, WORD code) {
    switch (code) {
        case TB_LINEUP: return static_cast<long long>(s.pos) - 1;
        case TB_LINEDOWN: return static_cast<long long>(s.pos) + 1;
        case TB_PAGEUP: return s.pos - PageOf(s);
        case TB_PAGEDOWN: return s.pos + PageOf(s);
        case TB_TOP: return s.min;
        default: return s.max;
    }
}

// The channel keeps this far from each end of the control, as the platform's does.
constexpr LONG kChannelMargin = 8;

RECT ChannelIn(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    // Keeps a narrow control from losing its channel: a width of 100 gives 8 to 92, while a width
    // of 10 gives a margin of 4 and a channel from 4 to 6.
    const LONG margin = std::min(kChannelMargin, std::max<LONG>(0, (r.right - 2) / 2));
    return RECT{margin, r.top, r.right - margin, r.bottom};
}

// The position under a point of the client area: the ends of the channel are the ends of the range.
LONG PositionAt(HWND hwnd, const TrackbarState& s, LPARAM lParam) {
    const RECT channel = ChannelIn(hwnd);
    // Counts the steps from the first pixel to the last, so that the last one reaches the maximum;
    // at least 1, as it is a divisor.
    long long span = std::max<long long>(1, channel.right - channel.left - 1);
    const long long pointer = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
    long long x = std::clamp<long long>(pointer - channel.left, 0, span);
    long long range = static_cast<long long>(s.max) - s.min;
    // Adding half the span rounds to the nearest position. In a channel from 8 to 92 the span is
    // 83, so pointer 50 in a range of 0 to 100 gives (42 * 100 + 41) / 83 = 51.
    return Clamped(s, s.min + (x * range + span / 2) / span);
}

void Notify(HWND hwnd, WORD code, LONG pos) {
    const Window* w = WindowOf(hwnd);
    if (!w || !WindowOf(w->parent)) return;
    // Only the thumb codes carry the position, cut to 16 bits; for the others the parent asks with
    // TBM_GETPOS.
    bool carriesPos = code == TB_THUMBPOSITION || code == TB_THUMBTRACK;
    SendMessageA(w->parent, WM_HSCROLL, MAKEWPARAM(code, carriesPos ? static_cast<WORD>(pos) : 0),
                 reinterpret_cast<LPARAM>(hwnd));
}

LRESULT Handle(HWND hwnd, TrackbarState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case TBM_GETPOS:
            return s->pos;
        case TBM_GETRANGEMIN:
            return s->min;
        case TBM_GETRANGEMAX:
            return s->max;
        case TBM_SETPOS:
            s->pos = Clamped(*s, lParam);
            return 0;
        case TBM_SETRANGE:
            // Both ends are read as signed words, so a range of -10 to 10 works.
            s->min = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
            s->max = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)));
            // A position of 80 becomes 50 when the range shrinks to 0 to 50.
            s->pos = Clamped(*s, s->pos);
            return 0;
        case WM_KEYDOWN:
            if (const KeyMove* k = KeyMoveOf(wParam); k && TakesClicks(hwnd)) {
                s->pos = Clamped(*s, MovedBy(*s, k->code));
                // Sent even when the position was already at the end and did not move.
                Notify(hwnd, k->code, s->pos);
            }
            return 0;
        case WM_KEYUP:
            if (KeyMoveOf(wParam) && TakesClicks(hwnd)) Notify(hwnd, TB_ENDTRACK, s->pos);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE: {
            // A press jumps to the pointer at once and starts the drag; later moves follow only
            // while the button is held.
            if (msg == WM_LBUTTONDOWN) s->dragging = TakesClicks(hwnd);
            if (!s->dragging || (msg == WM_MOUSEMOVE && !(wParam & MK_LBUTTON))) return 0;
            LONG pos = PositionAt(hwnd, *s, lParam);
            // Moves within the same position are not reported again.
            if (pos == s->pos) return 0;
            s->pos = pos;
            Notify(hwnd, TB_THUMBTRACK, pos);
            return 0;
        }
        case WM_LBUTTONUP: {
            if (!s->dragging) return 0;
            s->dragging = false;
            s->pos = PositionAt(hwnd, *s, lParam);
            // Copied because the parent may destroy the control during the first notice, and the
            // second still needs the value.
            LONG pos = s->pos;
            Notify(hwnd, TB_THUMBPOSITION, pos);
            Notify(hwnd, TB_ENDTRACK, pos);
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

bool TrackbarChannelOf(HWND trackbar, RECT* channel) {
    const Window* w = WindowOf(trackbar);
    if (!w || !channel || w->proc != TrackbarProc) return false;
    *channel = ChannelIn(trackbar);
    return true;
}

LRESULT TrackbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TrackbarState* s = OwnStateOf<TrackbarState>(hwnd);
    if (!s) return 0;
    const TrackbarState before = *s;
    const LRESULT result = Handle(hwnd, s, msg, wParam, lParam);
    // The state is fetched again, as the parent's handler may have destroyed the window meanwhile.
    if ((s = OwnStateOf<TrackbarState>(hwnd)) && (s->pos != before.pos || s->min != before.min || s->max != before.max))
        AnnounceChange(hwnd);
    return result;
}

}  // namespace win32::core::user
