// Accelerator tables: loaded from the module's resources, matched against key messages with the
// exact modifier state.
#include <map>
#include <memory>

#include "platform/core/handles.h"
#include "platform/core/module.h"
#include "platform/core/user/model.h"

namespace win32::core::user {

namespace {

struct AcceleratorEntries {
    std::vector<ACCEL> entries;
};

constexpr std::size_t kMaxEntries = 32767;

HandleTable<AcceleratorEntries, HandleKind::Accelerators> g_tables;
// A resource is loaded once; loading it again gives the same handle, as the platform's does.
std::map<const AcceleratorTable*, HACCEL> g_loaded;

bool Down(int vk) { return GetKeyState(vk) < 0; }

bool Matches(const ACCEL& a, const MSG& msg) {
    bool ctrl = Down(VK_CONTROL), shift = Down(VK_SHIFT), alt = Down(VK_MENU);
    if (a.fVirt & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
        return a.key == (msg.wParam & 0xFFFF) && ((a.fVirt & FCONTROL) != 0) == ctrl &&
               ((a.fVirt & FSHIFT) != 0) == shift && ((a.fVirt & FALT) != 0) == alt;
    }
    return msg.message == WM_CHAR && a.key == msg.wParam && ((a.fVirt & FALT) != 0) == alt;
}

}  // namespace

void ResetAccelerators() {
    g_tables.Clear();
    g_loaded.clear();
}

}  // namespace win32::core::user

namespace win32 {

using namespace core;
using namespace core::user;

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
    const AcceleratorTable* t = module::FindAccelerators(instance, name);
    if (!t || (t->count && !t->entries) || t->count > kMaxEntries) return nullptr;
    if (auto it = g_loaded.find(t); it != g_loaded.end() && g_tables.Get(it->second)) return it->second;
    auto table = std::make_unique<AcceleratorEntries>();
    table->entries.assign(t->entries, t->entries + t->count);
    HACCEL handle = ToHandle<HACCEL>(g_tables.Add(std::move(table)));
    if (handle) g_loaded[t] = handle;
    return handle;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg) {
    const AcceleratorEntries* t = g_tables.Get(table);
    if (!t || !msg || !IsWindow(hwnd)) return 0;
    for (const ACCEL& a : t->entries) {
        if (!Matches(a, *msg)) continue;
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

}  // namespace win32
