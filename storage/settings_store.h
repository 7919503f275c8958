// Typed values under one current registry root. Reads fall back to their default and writes fail
// silently: the program never reports a registry failure.
#pragma once

#include "program/app_state.h"

inline constexpr const char* kSettingsRoot = "Ondrel7Software\\Lumatrove";
inline constexpr const char* kRecentRoot = "Lumatrove\\setting";

void OpenSettingsRoot(const char* path);
win32::INT ReadSettingInt(const char* subkey, const char* name, win32::INT defaultValue);
win32::INT WriteSettingInt(const char* subkey, const char* name, win32::INT value);
void ReadSettingString(const char* subkey, const char* name, const char* defaultValue, char* buffer, win32::DWORD size);
win32::INT WriteSettingString(const char* subkey, const char* name, const char* text);
void SetRefreshInterval(win32::INT milliseconds, win32::HWND window);
void SetCheckBackground(win32::INT flag, win32::HWND window);
