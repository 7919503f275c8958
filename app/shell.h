// The behaviours around every command: dispatch, the discard question, the changed flag and the
// notice for image commands that arrive before an image is open.
#pragma once

#include "app/app_state.h"

void DispatchCommand(win32::HWND window, win32::WORD command);
win32::INT ConfirmDiscard();
void SetModified(win32::INT value);
void ShowNoImageNotice();
// Frame step 1 of every image command: shows the notice and answers 0 while no image is open.
win32::INT RequireImage();
void CloseRequest(win32::HWND window);
void ExitCommand(win32::HWND window);
void SettingsCommand(win32::HWND window);
void AboutCommand(win32::HWND window);
