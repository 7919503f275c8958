// The per-user file behind HKEY_CURRENT_USER: ${XDG_CONFIG_HOME:-$HOME/.config}/lumatrove/registry.reg.
//
// A damaged file (one with lines off the form, or larger than kMaxFileBytes, which reads as empty)
// reads as the values of its lines that are in the form, in this process and in every other
// alike. The first write moves it aside to registry.reg.damaged-<UTC time>, so that nothing in it
// is lost, and writes those values with the change.
#pragma once

#include <functional>

#include "platform/core/registry/format.h"
#include "platform/win32.h"

namespace win32::core::registry {

// The hive as the file holds it now; the file is read again only when it changed.
const Hive& CurrentHive();

enum class Change { None, Made, Full };

// Under the store's lock, reads the file afresh, applies change to it and, when change made one,
// replaces the file atomically with the result (the target of a link, the link staying).
// ERROR_SUCCESS, or the reason why the file could not be written, in which case it stays as it
// was; ERROR_LOCK_VIOLATION when the lock was not had within kLockWait, or a writer found stuck
// with it still holds it (lock.h). Reads never take the lock.
LONG UpdateHive(const std::function<Change(Hive&)>& change);

}  // namespace win32::core::registry
