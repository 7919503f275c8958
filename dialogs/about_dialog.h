// The product, version and maker; shown as the splash and from the help menu.
#pragma once

#include "program/app_state.h"

win32::INT_PTR AboutDialogProc(win32::HWND dialog, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);
