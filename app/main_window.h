// The one main window: its class, its procedure and the entry's message loop.
#pragma once

#include "app/app_state.h"

inline constexpr const char* kWindowClassName = "Lumatrove";

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The entry's steps, also used by tests that start the window without the loop.
ATOM RegisterMainWindowClass(HINSTANCE instance);
HWND CreateMainWindow(HINSTANCE instance);
int RunMessageLoop(HINSTANCE instance);
