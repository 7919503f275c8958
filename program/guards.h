// The guards every command may meet: the discard question, the changed flag and the notice for
// image commands that arrive before an image is open.
#pragma once

#include "program/app_state.h"

win32::INT ConfirmDiscard();
void SetModified(win32::INT value);
void ShowNoImageNotice();
// Frame step 1 of every image command: shows the notice and answers 0 while no image is open.
win32::INT RequireImage();
