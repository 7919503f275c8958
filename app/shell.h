// The behaviours around every command: dispatch, closing, ending and the two dialogs of the menu.
#pragma once

#include "program/app_state.h"

void DispatchCommand(win32::HWND window, win32::WORD command);
void CloseRequest(win32::HWND window);
void ExitCommand(win32::HWND window);
void SettingsCommand(win32::HWND window);
void AboutCommand(win32::HWND window);
