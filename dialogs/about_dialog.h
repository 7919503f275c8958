// The product, version and maker; shown as the splash and from the help menu.
#pragma once

#include "app/app_state.h"

INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
