// Typed values under one current registry root. Reads fall back to their default and writes fail
// silently: the program never reports a registry failure.
#pragma once

#include "app/app_state.h"

inline constexpr const char* kSettingsRoot = "Ondrel7Software\\Lumatrove";
inline constexpr const char* kRecentRoot = "Lumatrove\\setting";

void OpenSettingsRoot(const char* path);
INT ReadSettingInt(const char* subkey, const char* name, INT defaultValue);
INT WriteSettingInt(const char* subkey, const char* name, INT value);
void ReadSettingString(const char* subkey, const char* name, const char* defaultValue, char* buffer, DWORD size);
INT WriteSettingString(const char* subkey, const char* name, const char* text);
void SetRefreshInterval(INT milliseconds, HWND window);
void SetCheckBackground(INT flag, HWND window);
