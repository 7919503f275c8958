// Accelerator tables: loaded from the module's resources, matched against key messages with the
// exact modifier state.
#include <memory>

#include "platform/core/handles.h"
#include "platform/core/module.h"
#include "platform/core/user/model.h"
#include "platform/core/world.h"

namespace win32::core::user {

namespace {

// Copies a module's accelerator entries into a table of handles and turns a matching key message
// into a WM_COMMAND for a window. A map from the module's table to its handle makes a repeated
// load return the same handle while that handle is still valid. Translation walks the entries in
// order and stops at the first match, so an earlier entry wins over a later duplicate.
constexpr std::size_t kMaxEntries = 32767;

bool Down(int vk) { return GetKeyState(vk) < 0; }

// A virtual-key entry needs Ctrl, Shift and Alt to be exactly as its flags say: one with FCONTROL
// alone fails while Shift is also down.
bool Matches(const ACCEL& a, const MSG& msg) {
    bool ctrl = Down(VK_CONTROL), shift = Down(VK_SHIFT), alt = Down(VK_MENU);
    if (a.fVirt & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
        return a.key == (msg.wParam & 0xFFFF) && ((a.fVirt & FCONTROL) != 0) == ctrl &&
               ((a.fVirt & FSHIFT) != 0) == shift && ((a.fVirt & FALT) != 0) == alt;
    }
    // A character entry tests only Alt, as Ctrl and Shift have already shaped the character that
    // WM_CHAR carries.
    return msg.message == WM_CHAR && a.key == msg.wParam && ((a.fVirt & FALT) != 0) == alt;
}

}  // namespace

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
    const AcceleratorTable* t = module::FindAccelerators(instance, name);
    if (!t || (t->count && !t->entries) || t->count > kMaxEntries) return nullptr;
    Accelerators& a = S().accelerators;
    if (auto it = a.loaded.find(t); it != a.loaded.end() && a.tables.Get(it->second)) return it->second;
    auto table = std::make_unique<AcceleratorEntries>();
    table->entries.assign(t->entries, t->entries + t->count);
    HACCEL handle = ToHandle<HACCEL>(a.tables.Add(std::move(table)));
    if (handle) a.loaded[t] = handle;
    return handle;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg) {
    const AcceleratorEntries* t = S().accelerators.tables.Get(table);
    if (!t || !msg || !IsWindow(hwnd)) return 0;
    for (const ACCEL& a : t->entries) {
        if (!Matches(a, *msg)) continue;
        // The 1 in the high word tells the window that the command came from an accelerator; a
        // menu gives 0.
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

}  // namespace win32
