// Brightness and colour balance: offsets chosen in a dialog, added to the channels.
#pragma once

#include "program/app_state.h"

void AdjustBrightness(win32::HWND window);
void AdjustColorBalance(win32::HWND window);
win32::INT_PTR BrightnessDialogProc(win32::HWND dialog, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);
win32::INT_PTR ColorBalanceDialogProc(win32::HWND dialog, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);
