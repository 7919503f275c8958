// The one message queue. Posted messages and input come first, in the order they arrived; then
// WM_QUIT once it was asked for; then paints; then expired timers. Nothing but GetMessageA waits.
#include <deque>

#include "platform/core/user/model.h"
#include "platform/core/world.h"

namespace win32::core::user {

namespace {

// The platform's limit of posted messages a thread may have waiting.
constexpr std::size_t kMaxPosted = 10000;

// A filter of 0 and 0 lets every message through; otherwise both ends are included.
bool InRange(UINT message, UINT min, UINT max) { return (min == 0 && max == 0) || (message >= min && message <= max); }

bool IsMouseInput(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_RBUTTONUP; }

// Input goes nowhere while its window, or the top-level window holding it, is disabled.
bool InputBlocked(HWND hwnd) {
    // A handle that no longer names a window counts as blocked.
    Window* w = WindowOf(hwnd);
    Window* root = WindowOf(RootOf(hwnd));
    return !w || !w->enabled || !root || !root->enabled;
}

// The pointer's place in screen coordinates, from a mouse message's client coordinates.
POINT ScreenPoint(HWND hwnd, LPARAM lParam) {
    // The casts to SHORT keep the sign: a low word of 0xFFFF is x = -1, left of the client area,
    // not 65535.
    POINT p{static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
            static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
    if (Window* w = WindowOf(hwnd)) {
        POINT origin = ClientOrigin(*w);
        p.x += origin.x;
        p.y += origin.y;
    }
    return p;
}

bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool input) {
    Queue& q = S().queue;
    // Input counts towards the limit as well, and is dropped when the queue is full.
    if (q.posted.size() >= kMaxPosted) return false;
    // Other messages carry the last known pointer place. WM_MOUSEWHEEL lies outside this range,
    // and its coordinates are already on the screen.
    if (input && IsMouseInput(message)) q.cursorPos = ScreenPoint(hwnd, lParam);
    q.posted.push_back(Queued{MSG{hwnd, message, wParam, lParam, MessageTime(), q.cursorPos}, input});
    return true;
}

// Scans the posted messages for the first match, then falls back on quit, paint and timer in that
// order. Returns false when none of them has anything, without waiting.
bool Retrieve(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
    std::deque<Queued>& posted = S().queue.posted;
    for (auto it = posted.begin(); it != posted.end();) {
        if (!MatchesFilter(it->msg.hwnd, filter) || !InRange(it->msg.message, min, max)) {
            ++it;
            continue;
        }
        // A peek leaves the message queued, but blocked input falls through and is removed even
        // then, so it cannot hide the messages behind it.
        if (!remove && !(it->input && InputBlocked(it->msg.hwnd))) {
            *msg = it->msg;
            return true;
        }
        Queued taken = *it;
        it = posted.erase(it);
        if (taken.input) {
            // Key state advances as input is taken, not as it is posted, so it agrees with the
            // message being handled. Input about to be dropped still counts, or a key released
            // over a disabled window would seem held.
            TrackKeyState(taken.msg);
            if (InputBlocked(taken.msg.hwnd)) continue;
            // The procedure may post or purge messages during this send; the iterator is not used
            // afterwards, and the message was copied out first.
            if (IsMouseInput(taken.msg.message))
                SendMessageA(taken.msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(taken.msg.hwnd),
                             MAKELPARAM(HTCLIENT, static_cast<WORD>(taken.msg.message)));
        }
        *msg = taken.msg;
        return true;
    }
    // Quit ignores both the window and the message filter, and a peek leaves it pending.
    if (Queue& q = S().queue; q.quitPending) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<std::intptr_t>(q.quitCode)), 0, MessageTime(),
                   q.cursorPos};
        if (remove) q.quitPending = false;
        return true;
    }
    if (InRange(WM_PAINT, min, max) && TakePaint(filter, msg)) return true;
    return InRange(WM_TIMER, min, max) && TakeExpiredTimer(filter, remove, msg);
}

struct CharKey {
    WORD vk;
    char plain;
};
constexpr CharKey kCharKeys[] = {
    {VK_BACK, '\b'}, {VK_TAB, '\t'}, {VK_RETURN, '\r'}, {VK_ESCAPE, '\x1b'}, {VK_SPACE, ' '},
};

// The character a key press types, or 0.
WPARAM CharOf(WPARAM vk) {
    // GetKeyState sets the high bit for a held key, which makes the value negative.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives its control code: for C, 67 - 65 + 1 = 3.
        if (ctrl) return vk - 'A' + 1;
        // Key codes of letters are the capitals, so without Shift C becomes 67 - 65 + 97 = 99,
        // 'c'.
        return shift ? vk : vk - 'A' + 'a';
    }
    if (vk >= '0' && vk <= '9') return ctrl ? 0 : vk;
    for (const CharKey& k : kCharKeys)
        if (k.vk == vk) return static_cast<WPARAM>(static_cast<unsigned char>(k.plain));
    return 0;
}

}  // namespace

// Quit is kept apart from the posted messages, so purging a window cannot lose it.
void PurgeMessagesOf(HWND hwnd) {
    std::deque<Queued>& posted = S().queue.posted;
    for (auto it = posted.begin(); it != posted.end();) it = it->msg.hwnd == hwnd ? posted.erase(it) : it + 1;
}

DWORD MessageTime() {
    Backend* b = GetBackend();
    return b ? static_cast<DWORD>(b->NowMs()) : 0;
}

}  // namespace win32::core::user

namespace win32::core {

// Input for a window that no longer exists is dropped without a sign to the caller.
void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (user::WindowOf(hwnd)) user::Post(hwnd, msg, wParam, lParam, true);
}

}  // namespace win32::core

namespace win32 {

using namespace core;
using namespace core::user;

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    for (;;) {
        // Checked on every pass, since the window may be destroyed while waiting. The -1 is not
        // zero, so callers must test for it apart from FALSE.
        if (hwnd && !WindowOf(hwnd)) return -1;
        if (Retrieve(msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
        Backend* b = GetBackend();
        if (!b) return -1;
        // Waking promises no message; the loop simply looks again, and the next timer's deadline
        // bounds the wait.
        b->WaitForEvents(NextTimerDeadline());
    }
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    if (!msg || (hwnd && !WindowOf(hwnd))) return FALSE;
    return Retrieve(msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A null window is allowed and queues a message that belongs to no window.
    if (hwnd && !WindowOf(hwnd)) return FALSE;
    return Post(hwnd, msg, wParam, lParam, false) ? TRUE : FALSE;
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = WindowOf(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, msg, wParam, lParam);
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    // lParam is called as a function only after IsTimerProc confirms it, because anyone can post a
    // WM_TIMER with an arbitrary number there.
    if (msg->message == WM_TIMER && msg->lParam && IsTimerProc(msg->hwnd, msg->wParam, msg->lParam)) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, MessageTime());
        return 0;
    }
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    switch (msg->message) {
        case WM_KEYDOWN:
            // The character goes to the front so that it is retrieved before input already
            // waiting, keeping typed text in order. It is not marked as input, so it leaves the
            // key state alone.
            if (WPARAM c = CharOf(msg->wParam))
                S().queue.posted.push_front(Queued{MSG{msg->hwnd, WM_CHAR, c, msg->lParam, msg->time, msg->pt}, false});
            return TRUE;
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            return TRUE;
        default:
            return FALSE;
    }
}

// Only a flag is set, so messages already posted are still delivered first. A second call before
// retrieval replaces the exit code.
void PostQuitMessage(int exitCode) {
    S().queue.quitPending = true;
    S().queue.quitCode = exitCode;
}

}  // namespace win32
