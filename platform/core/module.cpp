/*
 * Registers resource scripts as module instances and finds menus, accelerators, dialogs and
 * embedded files in them. CreateModuleInstance puts a script in the world's handle table; the
 * look-ups go from handle to script, turn the name into a numeric id and scan the matching array.
 * Results point into the script's own arrays, so a script must outlive its use here.
 */
#include "platform/core/module.h"

#include <unistd.h>

#include <memory>

#include "platform/core/world.h"

namespace win32::core::module {

namespace {

const ResourceScript* ScriptOf(HINSTANCE instance) {
    const Instance* found = S().instances.Get(instance);
    return found ? found->script : nullptr;
}

// The id a resource name stands for; 0, which no resource has, when it is neither form.
WORD IdOf(LPCSTR name) {
    // This test comes first because such a name is a small number in a pointer's place and must
    // not be dereferenced. A null name also ends here, as id 0.
    if (IS_INTRESOURCE(name)) return static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    if (name[0] != '#' || name[1] == '\0') return 0;
    unsigned value = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + static_cast<unsigned>(*p - '0');
        // Checking after each digit keeps value from overflowing: it is at most 65535 before the
        // next step. "#65535" gives 65535, "#65536" gives 0.
        if (value > 0xFFFF) return 0;
    }
    return static_cast<WORD>(value);
}

template <class T, class Accept>
const T* FindById(const T* items, std::size_t count, LPCSTR name, Accept accept) {
    WORD id = IdOf(name);
    if (!items || id == 0) return nullptr;
    // The first item that has the id and is accepted wins, so array order decides between
    // duplicates.
    for (std::size_t i = 0; i < count; ++i)
        if (items[i].id == id && accept(items[i])) return &items[i];
    return nullptr;
}

constexpr auto kAny = [](const auto&) { return true; };

}  // namespace

const MenuTemplate* FindMenu(HINSTANCE instance, LPCSTR name) {
    const ResourceScript* script = ScriptOf(instance);
    return script ? FindById(script->menus, script->menuCount, name, kAny) : nullptr;
}

const AcceleratorTable* FindAccelerators(HINSTANCE instance, LPCSTR name) {
    const ResourceScript* script = ScriptOf(instance);
    return script ? FindById(script->accelerators, script->acceleratorCount, name, kAny) : nullptr;
}

const DialogTemplate* FindDialog(HINSTANCE instance, LPCSTR name) {
    const ResourceScript* script = ScriptOf(instance);
    return script ? FindById(script->dialogs, script->dialogCount, name, kAny) : nullptr;
}

const EmbeddedFile* FindFile(HINSTANCE instance, LPCSTR name, UINT type) {
    const ResourceScript* script = ScriptOf(instance);
    // Files are told apart by type as well as id, so one id may serve several types.
    auto ofType = [type](const EmbeddedFile& file) { return file.type == type; };
    return script ? FindById(script->files, script->fileCount, name, ofType) : nullptr;
}

bool IsInstance(HINSTANCE instance) { return S().instances.Get(instance) != nullptr; }

}  // namespace win32::core::module

namespace win32 {

HINSTANCE CreateModuleInstance(const ResourceScript* script) {
    if (!script) return nullptr;
    core::module::State& s = core::module::S();
    std::uintptr_t handle = 0;
    s.instances.ForEach([&](std::uintptr_t existing, const core::module::Instance& instance) {
        // A script registered before keeps its handle, so repeated calls with the same script give
        // the same instance.
        if (instance.script == script) handle = existing;
    });
    if (!handle) handle = s.instances.Add(std::make_unique<core::module::Instance>(core::module::Instance{script}));
    if (!s.firstInstance) s.firstInstance = handle;
    return core::ToHandle<HINSTANCE>(handle);
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

HMODULE GetModuleHandleA(LPCSTR name) {
    return name ? nullptr : core::ToHandle<HMODULE>(core::module::S().firstInstance);
}

}  // namespace win32
