// The one main window: its class, its procedure and the entry's message loop.
#pragma once

#include "program/app_state.h"

inline constexpr const char* kWindowClassName = "Lumatrove";

win32::LRESULT MainWindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);

// The entry's steps, also used by tests and benchmarks that start the window without the loop.
// Keeps the instance, registers the class, creates the main window and shows it, unpainted; null
// when the class or the window cannot be made.
win32::HWND StartMainWindow(win32::HINSTANCE instance, int showCommand);
int RunMessageLoop(win32::HINSTANCE instance);
