// The refresh speed and the checker background, applied and stored on OK.
#pragma once

#include "program/app_state.h"

win32::INT_PTR SettingsDialogProc(win32::HWND dialog, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);
