// The window table: creation, destruction, the window tree and the window's stored attributes.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/core/gdi/internal.h"
#include "platform/core/handles.h"
#include "platform/core/user/model.h"
#include "platform/core/world.h"

namespace win32::core::user {

namespace {

constexpr std::size_t kMaxWindows = 10000;
constexpr std::size_t kMaxText = 1 << 20;

void Erase(std::vector<HWND>& list, HWND hwnd) { list.erase(std::remove(list.begin(), list.end(), hwnd), list.end()); }

// Frees what a window holds and forgets it; no message is sent.
void Forget(HWND hwnd) {
    // Everything that reads w (menu, framebuffer, parent) comes before Remove, after which w
    // dangles. The handle leaves windowOrder and the table together, and the back end hears of it
    // last, when the handle no longer resolves.
    Window* w = WindowOf(hwnd);
    if (!w) return;
    KillTimersOf(hwnd);
    ReleaseDCsOf(hwnd);
    PurgeMessagesOf(hwnd);
    ClipboardOwnerDestroyed(hwnd);
    DestroyMenuOfWindow(w->menu);
    if (w->framebuffer) gdi::DestroyBitmap(w->framebuffer);
    if (Window* parent = WindowOf(w->parent)) Erase(parent->children, hwnd);
    Erase(S().windowOrder, hwnd);
    S().windows.Remove(hwnd);
    if (Backend* b = GetBackend()) b->WindowDestroyed(hwnd);
}

bool FitsLong(std::uintptr_t value) { return value <= 0x7FFFFFFF; }

}  // namespace

Window* WindowOf(HWND hwnd) { return S().windows.Get(hwnd); }

const std::vector<HWND>& AllWindows() { return S().windowOrder; }

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> result;
    // WindowOf needs no null check here, because Forget takes a handle out of windowOrder and the
    // table together. The result is in creation order.
    for (HWND h : S().windowOrder)
        if (!WindowOf(h)->IsChild()) result.push_back(h);
    return result;
}

// Climbs while the window is a child whose parent still resolves, so a top-level window is its own
// root even if it has an owner. A bad or null handle gives null.
HWND RootOf(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    while (w && w->IsChild() && WindowOf(w->parent)) w = WindowOf(w->parent);
    return w ? w->self : nullptr;
}

// The climb follows child links only: a window matches itself and its ancestors up to the
// top-level one, but an owned top-level window does not match its owner.
bool MatchesFilter(HWND hwnd, HWND filter) {
    if (!filter) return true;
    for (Window* w = WindowOf(hwnd); w; w = w->IsChild() ? WindowOf(w->parent) : nullptr)
        if (w->self == filter) return true;
    return false;
}

// A child's rect is relative to its parent's client area, so the origins add up along the chain.
// With a top-level window at (100, 50) and insets of 4 and 24, the origin is (104, 74); a child at
// (10, 5) without insets then gets (114, 79).
POINT ClientOrigin(const Window& w) {
    RECT insets = NonClientInsets(w);
    POINT origin{w.rect.left + insets.left, w.rect.top + insets.top};
    if (w.IsChild())
        if (const Window* parent = WindowOf(w.parent)) {
            POINT p = ClientOrigin(*parent);
            origin.x += p.x;
            origin.y += p.y;
        }
    return origin;
}

Bitmap* ClientSurface(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return w && w->framebuffer ? gdi::BitmapOf(w->framebuffer) : nullptr;
}

std::string WindowText(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return w ? w->text : std::string();
}

std::string WindowClassName(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return w ? w->cls->name : std::string();
}

std::vector<HWND> ChildWindows(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return w ? w->children : std::vector<HWND>();
}

// The corner is in the parent's client coordinates for a child, but comes from ClientOrigin for a
// top-level window. Callers must not compare the two kinds directly.
bool ClientPlacement(HWND hwnd, RECT* rect) {
    Window* w = WindowOf(hwnd);
    if (!w || !rect) return false;
    POINT at = w->IsChild() ? POINT{w->rect.left, w->rect.top} : ClientOrigin(*w);
    *rect = RECT{at.x, at.y, at.x + w->clientWidth, at.y + w->clientHeight};
    return true;
}

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

// Checks its arguments, enters the window in the table, lays it out, tells the back end, then
// sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE before showing it. Each handler may destroy
// the window, so the handle is looked up again between sends and null is returned if it is gone.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    const WindowClass* cls = FindClass(className);
    if (!cls || S().windowOrder.size() >= kMaxWindows) return nullptr;
    bool child = (style & WS_CHILD) != 0;
    if (parent && !WindowOf(parent)) return nullptr;
    if (child && !parent) return nullptr;
    if (!child && menu && !IsMenu(menu)) return nullptr;

    auto w = std::make_unique<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    // Visibility lives in the visible flag, not in style. The window starts without WS_VISIBLE,
    // and the ShowWindow call at the end acts on the caller's bit.
    w->style = style & ~WS_VISIBLE;
    if (windowName) w->text.assign(windowName, strnlen(windowName, kMaxText));
    // For a window that is not a child this field holds its owner, raised to a top-level window:
    // passing a button as parent makes the button's root the owner.
    w->parent = child ? parent : RootOf(parent);
    w->instance = instance;
    if (child)
        w->id = static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menu));
    else
        w->menu = menu;
    // CW_USEDEFAULT in x discards y too, and in width discards height too; the same value in y or
    // height alone is not looked for.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : Metrics().defaultWidth;
        height = child ? 0 : Metrics().defaultHeight;
    }
    // The raw pointer is taken before the move into the table, which leaves w empty.
    Window* created = w.get();
    HWND hwnd = ToHandle<HWND>(S().windows.Add(std::move(w)));
    if (!hwnd) return nullptr;
    created->self = hwnd;
    S().windowOrder.push_back(hwnd);
    if (Window* p = WindowOf(created->parent); p && child) p->children.push_back(hwnd);
    // The class menu is a fallback for top-level windows given no menu; a numeric menuId wins over
    // menuName.
    if (!child && !menu && (cls->menuId || !cls->menuName.empty()))
        created->menu = LoadMenuA(cls->instance, cls->menuId ? MAKEINTRESOURCEA(static_cast<WORD>(cls->menuId))
                                                             : cls->menuName.c_str());
    ApplyRect(*created, RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)});
    if (Backend* b = GetBackend()) b->WindowCreated(hwnd);

    created = WindowOf(hwnd);
    // The structure lists height before width and top before left. Sizes and position come from
    // the laid-out rect, so defaults are already resolved, while menu, parent and style are passed
    // as the caller gave them.
    CREATESTRUCTA cs{param,
                     instance,
                     menu,
                     parent,
                     created->rect.bottom - created->rect.top,
                     created->rect.right - created->rect.left,
                     created->rect.top,
                     created->rect.left,
                     static_cast<LONG>(style),
                     windowName,
                     className,
                     exStyle};
    LPARAM create = reinterpret_cast<LPARAM>(&cs);
    // A refused WM_NCCREATE ends with WM_NCDESTROY alone and no WM_DESTROY, whereas -1 from
    // WM_CREATE goes through the full DestroyWindow.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, create)) {
        if (IsWindow(hwnd)) {
            SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
            Forget(hwnd);
        }
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;
    if (SendMessageA(hwnd, WM_CREATE, 0, create) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    Window* made = WindowOf(hwnd);
    if (!made) return nullptr;
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(made->clientWidth), static_cast<WORD>(made->clientHeight)));
    // WM_MOVE carries the corner of the client area, so the insets are added to the outer rect.
    // The lookup is repeated because the WM_SIZE handler may have destroyed the window.
    if ((made = WindowOf(hwnd))) {
        RECT insets = NonClientInsets(*made);
        SendMessageA(hwnd, WM_MOVE, 0,
                     MAKELPARAM(static_cast<WORD>(made->rect.left + insets.left),
                                static_cast<WORD>(made->rect.top + insets.top)));
    }
    if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// The order is owned windows, WM_DESTROY, children, WM_NCDESTROY, then Forget, so a window still
// has its children while it handles WM_DESTROY. The destroying flag makes a nested call on the
// same window return FALSE instead of recursing.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    // Loops over a copy, because each nested destroy erases from windowOrder; handles that died
    // meanwhile resolve to null and are skipped.
    for (HWND owned : std::vector<HWND>(S().windowOrder))
        if (Window* o = WindowOf(owned); o && !o->IsChild() && o->parent == hwnd) DestroyWindow(owned);
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    if ((w = WindowOf(hwnd)))
        for (HWND child : std::vector<HWND>(w->children)) DestroyWindow(child);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    Forget(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return WindowOf(hwnd) ? TRUE : FALSE; }

// For an owned top-level window this returns the owner, since both links share the parent field.
HWND GetParent(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return w && WindowOf(w->parent) ? w->parent : nullptr;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    Window* w = WindowOf(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_STYLE:
            // The stored style bits for visible and disabled are masked out and rebuilt from the
            // flags, so a caller sees the state that ShowWindow and EnableWindow left.
            return static_cast<LONG>((w->style & ~(WS_VISIBLE | WS_DISABLED)) | (w->visible ? WS_VISIBLE : 0) |
                                     (w->enabled ? 0 : WS_DISABLED));
        case GWL_ID:
            return w->id;
        case GWLP_HINSTANCE:
            return static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(w->instance));
        default:
            return 0;
    }
}

LONG GetWindowLongA(HWND hwnd, int index) {
    LONG_PTR value = GetWindowLongPtrA(hwnd, index);
    // An instance above 0x7FFFFFFF yields 0 rather than a truncated value that would look like a
    // different handle.
    if (index == GWL_HINSTANCE && !FitsLong(static_cast<std::uintptr_t>(value))) return 0;
    return static_cast<LONG>(value);
}

// WS_VISIBLE, WS_DISABLED and WS_CHILD follow ShowWindow, EnableWindow and creation only.
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    Window* w = WindowOf(hwnd);
    if (!w) return 0;
    LONG previous = GetWindowLongA(hwnd, index);
    switch (index) {
        case GWL_STYLE: {
            constexpr DWORD kFixed = WS_VISIBLE | WS_DISABLED | WS_CHILD;
            // The child bit is carried over from the old style: writing 0 to a child leaves
            // WS_CHILD set.
            w->style = (static_cast<DWORD>(value) & ~kFixed) | (w->style & WS_CHILD);
            return previous;
        }
        case GWL_ID:
            // Only a child has an id; for other windows the creation argument was a menu.
            if (!w->IsChild()) return 0;
            w->id = value;
            return previous;
        default:
            return 0;
    }
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    const WindowClass* cls = nullptr;
    // A class name that is not registered fails at once; leaving cls null would make it match
    // windows of any class.
    if (className && !(cls = FindClass(className))) return nullptr;
    for (HWND h : TopLevelWindows()) {
        Window* w = WindowOf(h);
        // A null class or title matches everything, and the first match in creation order wins.
        // Titles must be equal in full, including case.
        if (cls && w->cls != cls) continue;
        if (windowName && w->text != windowName) continue;
        return h;
    }
    return nullptr;
}

}  // namespace win32
