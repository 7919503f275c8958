// The behaviours around every command: dispatch, the discard question, the changed flag and the
// notice for image commands that arrive before an image is open.
#pragma once

#include "app/app_state.h"

void DispatchCommand(HWND window, WORD command);
INT ConfirmDiscard();
void SetModified(INT value);
void ShowNoImageNotice();
// Frame step 1 of every image command: shows the notice and answers 0 while no image is open.
INT RequireImage();
void CloseRequest(HWND window);
void ExitCommand(HWND window);
void SettingsCommand(HWND window);
void AboutCommand(HWND window);
