// Brightness and colour balance: offsets chosen in a dialog, added to the channels.
#pragma once

#include "app/app_state.h"

void AdjustBrightness(HWND window);
void AdjustColorBalance(HWND window);
INT_PTR BrightnessDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ColorBalanceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr int IDC_BRIGHTNESS_SLIDER = 1000;
inline constexpr int IDC_RED_SLIDER = 1001;
inline constexpr int IDC_BLUE_SLIDER = 1002;
inline constexpr int IDC_GREEN_SLIDER = 1003;
inline constexpr int IDC_APPLY_SELECTION = 1004;
inline constexpr int IDC_APPLY_WHOLE = 1005;
