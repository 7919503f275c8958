// The one main window: its class, its procedure and the entry's message loop.
#pragma once

#include "program/app_state.h"

inline constexpr const char* kWindowClassName = "Lumatrove";

win32::LRESULT MainWindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);

// The entry's steps, also used by tests that start the window without the loop.
win32::ATOM RegisterMainWindowClass(win32::HINSTANCE instance);
win32::HWND CreateMainWindow(win32::HINSTANCE instance);
int RunMessageLoop(win32::HINSTANCE instance);
