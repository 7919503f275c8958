// Menus and popups: built from templates or item by item, found by position or by command through
// the popups, attached to windows; a back end hears of every change to a window's menu.
#include <cstring>
#include <memory>

#include "platform/core/handles.h"
#include "platform/core/module.h"
#include "platform/core/user/model.h"
#include "platform/core/world.h"

namespace win32::core::user {

namespace {

// Sanity limits of a menu tree: templates nest a few levels; nobody needs more items than this.
constexpr int kMaxDepth = 16;
// Bounds one template level in Build and the live size of a menu in InsertMenuA.
constexpr std::size_t kMaxItems = 4096;
constexpr std::size_t kMaxText = 4096;
// The state bits an item keeps from its caller's flags; MakeItem drops bits such as MF_BYPOSITION.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED;
// The failure value of several queries. AppendMenuA also passes it as a position, which works
// because kMaxItems keeps every real index far below it.
constexpr UINT kNotFound = 0xFFFFFFFF;

Menu* MenuOf(HMENU menu) { return S().menus.Get(menu); }

// True when menu is tree itself or hangs below it. Handles are compared before the lookup, so a
// handle matches itself even if its menu is gone; callers that care check MenuOf first.
bool Contains(HMENU tree, HMENU menu, int depth = 0) {
    if (tree == menu) return true;
    const Menu* m = MenuOf(tree);
    if (!m || depth >= kMaxDepth) return false;
    for (const MenuItem& item : m->items)
        if (item.popup && Contains(item.popup, menu, depth + 1)) return true;
    return false;
}

// Handles of the top-level windows whose menu holds this one at any level. Callers that destroy a
// menu must ask beforehand, because a destroyed menu can no longer be searched.
std::vector<HWND> WindowsShowing(HMENU menu) {
    std::vector<HWND> result;
    for (HWND h : TopLevelWindows())
        if (Window* w = WindowOf(h); w->menu && MenuOf(w->menu) && Contains(w->menu, menu)) result.push_back(h);
    return result;
}

void Notify(const std::vector<HWND>& windows) {
    if (Backend* b = GetBackend())
        for (HWND h : windows) b->MenuChanged(h);
}

// For changes that leave the menu in place; DestroyMenu and DeleteMenu collect their windows first
// and call Notify themselves.
void Changed(HMENU menu) { Notify(WindowsShowing(menu)); }

// Where an item sits. The holder may be a popup nested below the menu the caller named, so later
// steps must use holder and holderHandle, not the original handle.
struct Location {
    Menu* holder = nullptr;
    HMENU holderHandle = nullptr;
    std::size_t index = 0;
};

// Searches depth first in item order, so the first of several equal ids wins. Popup items and
// separators are never matched by id, and the location is written only on success.
bool FindCommand(HMENU menu, UINT id, Location* at, int depth = 0) {
    Menu* m = MenuOf(menu);
    if (!m || depth >= kMaxDepth) return false;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        if (item.popup) {
            if (FindCommand(item.popup, id, at, depth + 1)) return true;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            *at = Location{m, menu, i};
            return true;
        }
    }
    return false;
}

// A position counts within this menu alone, while a command id is looked for through its popups as
// well.
bool Locate(HMENU menu, UINT idOrPosition, UINT flags, Location* at) {
    if (flags & MF_BYPOSITION) {
        Menu* m = MenuOf(menu);
        if (!m || idOrPosition >= m->items.size()) return false;
        *at = Location{m, menu, idOrPosition};
        return true;
    }
    return FindCommand(menu, idOrPosition, at);
}

// The pointer goes into the holder's vector: an insert or erase there can invalidate it.
const MenuItem* ItemAt(HMENU menu, UINT idOrPosition, UINT flags) {
    Location at;
    return Locate(menu, idOrPosition, flags, &at) ? &at.holder->items[at.index] : nullptr;
}

// The menu leaves the table before its popups are visited, so a handle met twice finds nothing the
// second time. The local pointer keeps the items alive during the walk.
void Destroy(HMENU menu, int depth = 0) {
    std::unique_ptr<Menu> m = S().menus.Remove(menu);
    if (!m || depth >= kMaxDepth) return;
    for (const MenuItem& item : m->items)
        if (item.popup) Destroy(item.popup, depth + 1);
}

// The item that flags describe, or false when its popup is unusable where it would go.
bool MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text, HMENU destination, MenuItem* item) {
    item->flags = flags & (kStateFlags | MF_POPUP | MF_SEPARATOR);
    item->id = 0;
    item->popup = nullptr;
    if (flags & MF_POPUP) {
        item->popup = ToHandle<HMENU>(idOrPopup);
        // A popup that already contains the destination would close a loop in the tree. Appending
        // a menu to itself fails here too, since Contains is true for equal handles.
        if (!MenuOf(item->popup) || Contains(item->popup, destination)) return false;
    } else if (!(flags & MF_SEPARATOR)) {
        item->id = static_cast<UINT>(idOrPopup);
    }
    // Separators keep neither text nor id; longer texts are cut at kMaxText bytes.
    if (!(flags & MF_SEPARATOR) && text) item->text.assign(text, strnlen(text, kMaxText));
    return true;
}

// Builds each popup completely before the item that holds it is appended. Depth runs from 0 to 15;
// a level that is too deep, too long or lacks its items gives null, which fails the whole tree.
HMENU Build(const MenuItemTemplate* items, std::size_t count, int depth) {
    if (depth >= kMaxDepth || count > kMaxItems || (count && !items)) return nullptr;
    HMENU menu = depth == 0 ? CreateMenu() : CreatePopupMenu();
    for (std::size_t i = 0; i < count && menu; ++i) {
        const MenuItemTemplate& t = items[i];
        UINT_PTR idOrPopup = t.id;
        if (t.flags & MF_POPUP) {
            HMENU popup = Build(t.items, t.count, depth + 1);
            idOrPopup = reinterpret_cast<UINT_PTR>(popup);
            if (!popup) {
                // Also takes the popups already attached by earlier items.
                Destroy(menu);
                return nullptr;
            }
        }
        AppendMenuA(menu, t.flags, idOrPopup, t.text);
    }
    return menu;
}

}  // namespace

bool IsMenu(HMENU menu) { return MenuOf(menu) != nullptr; }

void DestroyMenuOfWindow(HMENU menu) { Destroy(menu); }

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
    const MenuTemplate* t = module::FindMenu(instance, name);
    return t ? Build(t->items, t->count, 0) : nullptr;
}

HMENU CreateMenu() { return ToHandle<HMENU>(S().menus.Add(std::make_unique<Menu>())); }

HMENU CreatePopupMenu() { return CreateMenu(); }

BOOL DestroyMenu(HMENU menu) {
    if (!MenuOf(menu)) return FALSE;
    // The order matters: find the windows while the tree is whole, destroy it, then refit them
    // without the menu and tell the back end.
    std::vector<HWND> showing = WindowsShowing(menu);
    Destroy(menu);
    for (HWND h : showing) RefitClient(h);
    Notify(showing);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    // DestroyMenu doesn't clear the window's handle, so it is looked up again before it is given
    // out.
    return w && !w->IsChild() && MenuOf(w->menu) ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = WindowOf(hwnd);
    if (!w || w->IsChild() || (menu && !MenuOf(menu))) return FALSE;
    // The previous menu is only detached, not destroyed. A null menu takes the menu away.
    w->menu = menu;
    RefitClient(hwnd);
    Notify({hwnd});
    return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    return InsertMenuA(menu, kNotFound, flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    Menu* m = MenuOf(menu);
    if (!m) return FALSE;
    // Starts as an append, which a position past the end leaves unchanged. By command, FindCommand
    // moves it to the found item, perhaps in a nested popup, and the new item goes in front of
    // that one.
    Location at{m, menu, m->items.size()};
    if (flags & MF_BYPOSITION) {
        if (position < m->items.size()) at.index = position;
    } else if (!FindCommand(menu, position, &at)) {
        return FALSE;
    }
    MenuItem item;
    if (at.holder->items.size() >= kMaxItems || !MakeItem(flags, idOrPopup, text, at.holderHandle, &item)) return FALSE;
    at.holder->items.insert(at.holder->items.begin() + static_cast<std::ptrdiff_t>(at.index), std::move(item));
    Changed(at.holderHandle);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    Location at;
    if (!Locate(menu, position, flags, &at)) return FALSE;
    std::vector<HWND> showing = WindowsShowing(at.holderHandle);
    // Read before the erase, which destroys the item; the popup goes together with its item.
    HMENU popup = at.holder->items[at.index].popup;
    at.holder->items.erase(at.holder->items.begin() + static_cast<std::ptrdiff_t>(at.index));
    if (popup) Destroy(popup);
    Notify(showing);
    return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT idOrPosition, UINT enable) {
    Location at;
    if (!Locate(menu, idOrPosition, enable, &at)) return static_cast<BOOL>(kNotFound);
    MenuItem& item = at.holder->items[at.index];
    UINT before = item.flags;
    // Only the two enabling bits change. Graying an enabled item returns 0 and notifies; graying
    // it again returns MF_GRAYED and notifies nobody.
    item.flags = (item.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    if (item.flags != before) Changed(at.holderHandle);
    return static_cast<BOOL>(before & (MF_GRAYED | MF_DISABLED));
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = MenuOf(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    const MenuItem* item = position < 0 ? nullptr : ItemAt(menu, static_cast<UINT>(position), MF_BYPOSITION);
    // A separator answers 0, the id MakeItem gave it; an item with a popup has no id to report.
    return item && !item->popup ? item->id : kNotFound;
}

HMENU GetSubMenu(HMENU menu, int position) {
    const MenuItem* item = position < 0 ? nullptr : ItemAt(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return item && MenuOf(item->popup) ? item->popup : nullptr;
}

int GetMenuStringA(HMENU menu, UINT idOrPosition, LPSTR buffer, int maxCount, UINT flags) {
    const MenuItem* item = ItemAt(menu, idOrPosition, flags);
    if (!item) return 0;
    // Without a usable buffer the answer is the text's full length, not counting a NUL.
    if (!buffer || maxCount <= 0) return static_cast<int>(item->text.size());
    return CopyText(item->text, buffer, maxCount);
}

UINT GetMenuState(HMENU menu, UINT idOrPosition, UINT flags) {
    const MenuItem* item = ItemAt(menu, idOrPosition, flags);
    if (!item) return kNotFound;
    if (const Menu* popup = MenuOf(item->popup))
        return static_cast<UINT>(std::min<std::size_t>(popup->items.size(), 0xFF)) << 8 | (item->flags & 0xFF);
    return item->flags;
}

}  // namespace win32
