// The status bar: a child window along the bottom of its parent, whose text a back end shows.
#include "platform/core/user/model.h"

namespace win32 {

using namespace core::user;

HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id) {
    if (!IsWindow(parent)) return nullptr;
    RegisterCoreClass(STATUSCLASSNAMEA, DefWindowProcA);
    HWND bar = CreateWindowExA(0, STATUSCLASSNAMEA, text, static_cast<DWORD>(style) | WS_CHILD, 0, 0, 0, 0, parent,
                               reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)),
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)), nullptr);
    if (bar) DockToParent(bar, DockEdge::Bottom, Metrics().statusBar);
    return bar;
}

}  // namespace win32
