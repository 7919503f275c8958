// Window classes: registered once by name, looked up case-insensitively or by atom.
#include <cstring>
#include <memory>
#include <strings.h>

#include "platform/core/user/model.h"
#include "platform/core/world.h"

namespace win32::core::user {

namespace {

// Keeps the window classes in one shared list and finds them by atom or by name. Registration
// checks the descriptor, copies its name and fields into a new entry and appends it. The atom is
// derived from the entry's place in the list, so atoms stay unique only as long as entries are not
// removed.
constexpr ATOM kFirstAtom = 0xC000;
constexpr std::size_t kMaxClassName = 256;
// The last class gets 0xC000 + 0x3FFE = 0xFFFE, which still fits a 16-bit ATOM.
constexpr std::size_t kMaxClasses = 0x3FFF;

}  // namespace

const WindowClass* FindClass(LPCSTR nameOrAtom) {
    if (!nameOrAtom) return nullptr;
    if (IS_INTRESOURCE(nameOrAtom)) {
        auto atom = reinterpret_cast<std::uintptr_t>(nameOrAtom);
        for (const auto& c : S().classes)
            if (c->atom == atom) return c.get();
        return nullptr;
    }
    for (const auto& c : S().classes)
        if (strcasecmp(c->name.c_str(), nameOrAtom) == 0) return c.get();
    return nullptr;
}

HICON WindowIcon(HWND hwnd, bool small) {
    const Window* w = WindowOf(hwnd);
    if (!w) return nullptr;
    // A class without a small icon answers with its ordinary one, which may itself be null.
    return small && w->cls->smallIcon ? w->cls->smallIcon : w->cls->icon;
}

void RegisterCoreClass(LPCSTR name, WNDPROC proc) {
    // Makes repeated calls harmless: the first registration of a name stays in force.
    if (FindClass(name)) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

}  // namespace win32::core::user

namespace win32 {

using namespace core::user;

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName) return 0;
    if (IS_INTRESOURCE(wc->lpszClassName)) return 0;
    // Reads at most 257 characters, so a name of 256 passes and a longer one measures 257 and is
    // refused without being read to its end.
    std::size_t length = strnlen(wc->lpszClassName, kMaxClassName + 1);
    if (length == 0 || length > kMaxClassName) return 0;
    std::vector<std::unique_ptr<WindowClass>>& classes = S().classes;
    if (FindClass(wc->lpszClassName) || classes.size() >= kMaxClasses) return 0;

    auto cls = std::make_unique<WindowClass>();
    cls->name.assign(wc->lpszClassName, length);
    cls->atom = static_cast<ATOM>(kFirstAtom + classes.size());
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->instance = wc->hInstance;
    cls->cursor = wc->hCursor;
    cls->icon = wc->hIcon;
    cls->smallIcon = wc->hIconSm;
    cls->background = wc->hbrBackground;
    // A null menu name also takes this branch and gives menuId 0.
    if (IS_INTRESOURCE(wc->lpszMenuName))
        cls->menuId = reinterpret_cast<std::uintptr_t>(wc->lpszMenuName);
    else
        cls->menuName.assign(wc->lpszMenuName, strnlen(wc->lpszMenuName, kMaxClassName));
    classes.push_back(std::move(cls));
    return classes.back()->atom;
}

}  // namespace win32
