// The registry functions: key handles name paths below HKEY_CURRENT_USER, the one predefined key.
// Every call looks its key up afresh, so a handle outlives changes that other processes make; a
// value set on a key that vanished from the file (a damaged file was moved aside) creates it again.
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/handles.h"
#include "platform/core/registry/format.h"
#include "platform/core/registry/store.h"
#include "platform/core/world.h"

namespace win32 {

namespace core::registry {
namespace {

std::optional<std::string> PathOf(HKEY key) {
    if (key == HKEY_CURRENT_USER) return std::string();
    if (const OpenKey* open = S().keys.Get(key)) return open->path;
    return std::nullopt;
}

// The path of subKey below base; nothing when it is not a valid key path.
std::optional<std::string> Below(const std::string& base, LPCSTR subKey) {
    std::string path = base;
    if (subKey && *subKey) {
        if (!base.empty()) path += '\\';
        path += subKey;
    }
    if (!IsValidKeyPath(path)) return std::nullopt;
    return path;
}

LONG NewHandle(std::string path, HKEY* result) {
    std::uintptr_t value = S().keys.Add(std::make_unique<OpenKey>(OpenKey{std::move(path)}));
    if (value == 0) return ERROR_NOT_ENOUGH_MEMORY;
    *result = ToHandle<HKEY>(value);
    return ERROR_SUCCESS;
}

}  // namespace

}  // namespace core::registry

using namespace core::registry;

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, SECURITY_ATTRIBUTES*, HKEY* result,
                     DWORD* disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::optional<std::string> base = PathOf(key);
    if (!base) return ERROR_INVALID_HANDLE;
    std::optional<std::string> path = subKey ? Below(*base, subKey) : std::nullopt;
    if (!path) return ERROR_INVALID_PARAMETER;
    bool created = false;
    if (!CurrentHive().Find(*path)) {
        LONG status = UpdateHive([&](Hive& hive) {
            if (!hive.Create(*path, &created)) return Change::Full;
            return created ? Change::Made : Change::None;
        });
        if (status != ERROR_SUCCESS) return status;
    }
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return NewHandle(std::move(*path), result);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::optional<std::string> base = PathOf(key);
    if (!base) return ERROR_INVALID_HANDLE;
    std::optional<std::string> path = Below(*base, subKey);
    if (!path) return ERROR_INVALID_PARAMETER;
    if (!CurrentHive().Find(*path)) return ERROR_FILE_NOT_FOUND;
    return NewHandle(std::move(*path), result);
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize) {
    std::optional<std::string> path = PathOf(key);
    if (!path) return ERROR_INVALID_HANDLE;
    if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    const Key* found = CurrentHive().Find(*path);
    const Value* value = found ? found->FindValue(valueName ? valueName : "") : nullptr;
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (type) *type = value->type;
    if (!dataSize) return ERROR_SUCCESS;
    auto stored = static_cast<DWORD>(value->data.size());
    if (data && *dataSize < stored) {
        *dataSize = stored;
        return ERROR_MORE_DATA;
    }
    if (data) std::memcpy(data, value->data.data(), stored);
    *dataSize = stored;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    std::optional<std::string> path = PathOf(key);
    if (!path) return ERROR_INVALID_HANDLE;
    std::string_view name = valueName ? valueName : "";
    if ((!data && dataSize != 0) || dataSize > kMaxValueBytes || name.size() > kMaxValueNameBytes)
        return ERROR_INVALID_PARAMETER;
    std::string_view bytes(reinterpret_cast<const char*>(data), data ? dataSize : 0);
    return UpdateHive([&](Hive& hive) {
        bool created = false;
        Key* target = hive.Create(*path, &created);
        if (!target) return Change::Full;
        // A value written again as it stands changes nothing on the disk, and costs no flush.
        const Value* old = created ? nullptr : target->FindValue(name);
        if (old && old->type == type && old->data == bytes) return Change::None;
        return hive.SetValue(*target, name, type, bytes) ? Change::Made : Change::Full;
    });
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    return S().keys.Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace win32
