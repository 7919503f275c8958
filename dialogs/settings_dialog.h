// The refresh speed and the checker background, applied and stored on OK.
#pragma once

#include "app/app_state.h"

win32::INT_PTR SettingsDialogProc(win32::HWND dialog, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);

inline constexpr int IDC_SPEED_FAST = 1009;
inline constexpr int IDC_SPEED_SLOW = 1010;
inline constexpr int IDC_SPEED_NORMAL = 1011;
inline constexpr int IDC_SPEED_TURTLE = 1012;
inline constexpr int IDC_CHECK_BACKGROUND = 1013;
