// Brightness and colour balance: offsets chosen in a dialog, added to the channels.
#pragma once

#include "app/app_state.h"

void AdjustBrightness(win32::HWND window);
void AdjustColorBalance(win32::HWND window);
win32::INT_PTR BrightnessDialogProc(win32::HWND dialog, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);
win32::INT_PTR ColorBalanceDialogProc(win32::HWND dialog, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);

inline constexpr int IDC_BRIGHTNESS_SLIDER = 1000;
inline constexpr int IDC_RED_SLIDER = 1001;
inline constexpr int IDC_BLUE_SLIDER = 1002;
inline constexpr int IDC_GREEN_SLIDER = 1003;
inline constexpr int IDC_APPLY_SELECTION = 1004;
inline constexpr int IDC_APPLY_WHOLE = 1005;
