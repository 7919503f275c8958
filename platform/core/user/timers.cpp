// Window and thread timers on the back end's clock. An expired timer is due once, however late it
// is retrieved, and is re-armed from the moment it is taken.
#include <algorithm>

#include "platform/core/user/model.h"
#include "platform/core/world.h"

namespace win32::core::user {

namespace {

// The platform's bounds of a timer interval, and a sanity limit of timers.
constexpr UINT kMinInterval = 10;
constexpr UINT kMaxInterval = 0x7FFFFFFF;
constexpr std::size_t kMaxTimers = 10000;

std::uint64_t Now() {
    Backend* b = GetBackend();
    return b ? b->NowMs() : 0;
}

std::vector<Timer>& Armed() { return S().timers.armed; }

std::vector<Timer>::iterator Find(HWND hwnd, UINT_PTR id) {
    return std::find_if(Armed().begin(), Armed().end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
}

void Notify(HWND hwnd, UINT_PTR id, UINT interval) {
    if (Backend* b = GetBackend()) b->TimerChanged(hwnd, id, interval);
}

}  // namespace

std::uint64_t NextTimerDeadline() {
    std::uint64_t next = kNoDeadline;
    for (const Timer& t : Armed()) next = std::min(next, t.deadline);
    return next;
}

bool TakeExpiredTimer(HWND filter, bool remove, MSG* msg) {
    std::uint64_t now = Now();
    Timer* due = nullptr;
    for (Timer& t : Armed())
        if (t.deadline <= now && (!filter || (t.hwnd && MatchesFilter(t.hwnd, filter))) && (!due || t.deadline < due->deadline))
            due = &t;
    if (!due) return false;
    *msg = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), static_cast<DWORD>(now), POINT{0, 0}};
    if (remove) due->deadline = now + due->interval;
    return true;
}

bool IsTimerProc(HWND hwnd, UINT_PTR id, LPARAM proc) {
    auto it = Find(hwnd, id);
    return it != Armed().end() && it->proc && reinterpret_cast<LPARAM>(it->proc) == proc;
}

void KillTimersOf(HWND hwnd) {
    std::vector<Timer>& armed = Armed();
    for (auto it = armed.begin(); it != armed.end();) {
        if (it->hwnd != hwnd) {
            ++it;
            continue;
        }
        UINT_PTR id = it->id;
        it = armed.erase(it);
        Notify(hwnd, id, 0);
    }
}

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !WindowOf(hwnd)) return 0;
    // A thread timer keeps its id when it is set again, and otherwise gets a new one.
    if (!hwnd && (id == 0 || Find(nullptr, id) == Armed().end())) id = S().timers.nextThreadTimerId++;
    UINT interval = std::clamp(elapse, kMinInterval, kMaxInterval);
    std::uint64_t deadline = Now() + interval;
    auto it = Find(hwnd, id);
    if (it != Armed().end()) {
        it->interval = interval;
        it->proc = proc;
        it->deadline = deadline;
    } else {
        if (Armed().size() >= kMaxTimers) return 0;
        Armed().push_back(Timer{hwnd, id, interval, proc, deadline});
    }
    Notify(hwnd, id, interval);
    return hwnd && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto it = Find(hwnd, id);
    if (it == Armed().end()) return FALSE;
    Armed().erase(it);
    Notify(hwnd, id, 0);
    return TRUE;
}

}  // namespace win32
