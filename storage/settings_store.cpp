/*
 * Keeps integers and texts in the registry under one shared current root, App.RegistryRoot.
 * OpenSettingsRoot chooses that root; each read or write then opens its subkey through OpenSubkey,
 * makes one value call and closes the key. Code that switches roots must switch back, or later
 * settings land under the wrong one. With no root open, reads give their default and writes return
 * 0.
 */
#include "storage/settings_store.h"

#include <cstring>

#include "program/commands.h"

using namespace win32;

namespace {

// Opened, and created when missing, under the current root at every access.
HKEY OpenSubkey(const char* subkey) {
    if (!App.RegistryRoot) return nullptr;
    HKEY key = nullptr;
    char noClass[] = "";
    if (RegCreateKeyExA(App.RegistryRoot, subkey, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

void CopyText(char* buffer, DWORD size, const char* text) {
    if (size == 0) return;
    std::size_t n = std::strlen(text);
    // Cuts to fit: with size 4, "abcde" becomes "abc" and a NUL.
    if (n >= size) n = size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

}  // namespace

void OpenSettingsRoot(const char* path) {
    char name[260];
    CopyText(name, sizeof name, "Software\\");
    // strncat adds its NUL beyond the limit, hence the 1: after the 9 characters of the prefix,
    // 250 of path fit.
    std::strncat(name, path, sizeof name - std::strlen(name) - 1);
    if (App.RegistryRoot) RegCloseKey(App.RegistryRoot);
    HKEY key = nullptr;
    char noClass[] = "";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, name, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        key = nullptr;
    // Null after a failure, so later accesses fail instead of using the closed root.
    App.RegistryRoot = key;
}

// At most four bytes land in a variable that already holds the default, whatever the stored type.
INT ReadSettingInt(const char* subkey, const char* name, INT defaultValue) {
    HKEY key = OpenSubkey(subkey);
    if (!key) return defaultValue;
    INT value = defaultValue;
    DWORD size = sizeof value;
    DWORD type = 0;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A value longer than four bytes fails with ERROR_MORE_DATA, and the default is returned.
    return result == ERROR_SUCCESS ? value : defaultValue;
}

INT WriteSettingInt(const char* subkey, const char* name, INT value) {
    HKEY key = OpenSubkey(subkey);
    if (!key) return 0;
    LONG result = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 1 : 0;
}

// A stored text is accepted with or without its NUL; one that leaves no room for the NUL fails.
void ReadSettingString(const char* subkey, const char* name, const char* defaultValue, char* buffer, DWORD size) {
    HKEY key = OpenSubkey(subkey);
    bool ok = false;
    if (key && size > 0) {
        DWORD stored = size;
        DWORD type = 0;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &stored) == ERROR_SUCCESS) {
            // stored is now the number of bytes read. With size 260, a text filling all 260 passes
            // only if the last is a NUL.
            if (stored > 0 && buffer[stored - 1] == '\0') {
                ok = true;
            } else if (stored < size) {
                // Zero stored bytes also come here and read as an empty text, not as the default.
                buffer[stored] = '\0';
                ok = true;
            }
        }
    }
    if (key) RegCloseKey(key);
    // A failed query may have touched the buffer, so the default is copied in afterwards.
    if (!ok) CopyText(buffer, size, defaultValue);
}

INT WriteSettingString(const char* subkey, const char* name, const char* text) {
    HKEY key = OpenSubkey(subkey);
    if (!key) return 0;
    LONG result = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                 static_cast<DWORD>(std::strlen(text)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 1 : 0;
}

void SetRefreshInterval(INT milliseconds, HWND window) {
    // Setting a timer with the same window and identifier replaces the running one.
    SetTimer(window, RefreshTimer, static_cast<UINT>(milliseconds), nullptr);
    WriteSettingInt("Settings", "TimerSpeed", milliseconds);
}

void SetCheckBackground(INT flag, HWND window) {
    App.CheckBackground = flag;
    WriteSettingInt("Settings", "check", flag);
    InvalidateRect(window, nullptr, TRUE);
}
