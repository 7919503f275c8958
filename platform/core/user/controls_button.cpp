// The BUTTON class: push buttons, check boxes, radio buttons and group boxes. Automatic check
// boxes toggle and automatic radio buttons clear the others of their group before the parent
// hears of the click.
#include "platform/core/user/controls.h"

namespace win32::core::user {

namespace {

constexpr DWORD kKindMask = 0x000F;

struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pressed = false;
};

DWORD KindOf(const Window& w) { return w.style & kKindMask; }

bool IsButton(const Window& w) { return w.cls && w.cls->proc == ButtonProc; }

bool HasCheck(DWORD kind) { return kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON; }

// The siblings of a control that share its group: from the nearest one at or before it that
// starts a group (or the first) up to the next one that starts a group.
std::vector<HWND> GroupOf(const Window& w) {
    const Window* parent = WindowOf(w.parent);
    if (!parent) return {w.self};
    const std::vector<HWND>& siblings = parent->children;
    std::size_t at = 0;
    while (at < siblings.size() && siblings[at] != w.self) ++at;
    if (at == siblings.size()) return {w.self};
    auto startsGroup = [&](std::size_t i) {
        const Window* s = WindowOf(siblings[i]);
        return s && (s->style & WS_GROUP);
    };
    std::size_t first = at;
    while (first > 0 && !startsGroup(first)) --first;
    std::size_t end = at + 1;
    while (end < siblings.size() && !startsGroup(end)) ++end;
    return {siblings.begin() + static_cast<std::ptrdiff_t>(first), siblings.begin() + static_cast<std::ptrdiff_t>(end)};
}

void Click(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    if (!w || KindOf(*w) == BS_GROUPBOX || !TakesClicks(hwnd)) return;
    ButtonState* state = OwnStateOf<ButtonState>(hwnd);
    if (!state) return;
    if (KindOf(*w) == BS_AUTOCHECKBOX) state->check = state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (KindOf(*w) == BS_AUTORADIOBUTTON) {
        for (HWND other : GroupOf(*w)) {
            const Window* o = WindowOf(other);
            if (other != hwnd && o && IsButton(*o) && KindOf(*o) == BS_AUTORADIOBUTTON)
                SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        if ((state = OwnStateOf<ButtonState>(hwnd))) state->check = BST_CHECKED;
    }
    NotifyParent(hwnd, BN_CLICKED);
}

bool Inside(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    int x = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
    int y = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)));
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

LRESULT Handle(HWND hwnd, Window* w, ButtonState* state, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case BM_GETCHECK:
            return HasCheck(KindOf(*w)) ? state->check : BST_UNCHECKED;
        case BM_SETCHECK:
            if (HasCheck(KindOf(*w))) state->check = wParam == BST_UNCHECKED ? BST_UNCHECKED : BST_CHECKED;
            return 0;
        case BM_CLICK:
            Click(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
            state->pressed = TakesClicks(hwnd);
            return 0;
        case WM_LBUTTONUP: {
            bool clicked = state->pressed && Inside(hwnd, lParam);
            state->pressed = false;
            if (clicked) Click(hwnd);
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

bool IsDefaultPushButton(HWND hwnd) {
    const Window* w = WindowOf(hwnd);
    return w && IsButton(*w) && KindOf(*w) == BS_DEFPUSHBUTTON;
}

// The check mark is announced once it changed, after the parent heard of the click.
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = WindowOf(hwnd);
    ButtonState* state = OwnStateOf<ButtonState>(hwnd);
    if (!w || !state) return 0;
    const UINT before = state->check;
    const LRESULT result = Handle(hwnd, w, state, msg, wParam, lParam);
    if ((state = OwnStateOf<ButtonState>(hwnd)) && state->check != before) AnnounceChange(hwnd);
    return result;
}

}  // namespace win32::core::user
