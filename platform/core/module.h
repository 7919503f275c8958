// Module instances and the resource scripts they own.
#pragma once

#include <cstdint>

#include "platform/core/handles.h"
#include "platform/win32.h"

namespace win32::core::module {

struct Instance {
    const ResourceScript* script;
};

// The module's part of the core's world.
struct State {
    HandleTable<Instance, HandleKind::Instance> instances;
    std::uintptr_t firstInstance = 0;  // what GetModuleHandleA(NULL) gives
};

// Look-ups by a resource name that is an integer id (MAKEINTRESOURCE) or a decimal "#id" text;
// null for an unknown instance or id.
const MenuTemplate* FindMenu(HINSTANCE instance, LPCSTR name);
const AcceleratorTable* FindAccelerators(HINSTANCE instance, LPCSTR name);
const DialogTemplate* FindDialog(HINSTANCE instance, LPCSTR name);
const EmbeddedFile* FindFile(HINSTANCE instance, LPCSTR name, UINT type);
bool IsInstance(HINSTANCE instance);

}  // namespace win32::core::module
