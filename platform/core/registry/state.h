// The registry's part of the core's world: the open keys and what was read of the file.
#pragma once

#include <memory>
#include <string>

#include "platform/core/handles.h"

namespace win32::core::registry {

struct OpenKey {
    std::string path;
};

// The store's part, which only registry/store.cpp knows, made there on first use (MadeOnFirstUse).
struct StorePart;
struct PartDeleter {
    void operator()(StorePart* part) const;
};

struct State {
    HandleTable<OpenKey, HandleKind::RegistryKey> keys;
    std::unique_ptr<StorePart, PartDeleter> store;
};

}  // namespace win32::core::registry
