// The edit history: every command that changes pixels leaves a step holding the pixels it could
// change, so that it can be undone and redone. Modified follows it: 0 exactly at the state that was
// last opened or saved.
#pragma once

#include "program/app_state.h"

// Called just before a command's pixel loop, with the region the loop visits (both ends inclusive,
// as stored): keeps the pixels of the region that lie inside the image. A region over the whole
// image takes the copy made while the program waited; without one it keeps the image's bitmap
// itself, and the loop writes a new one: it reads the image from ImageBeforeLoop().
void RecordHistoryStep(win32::HWND window, win32::INT startX, win32::INT startY, win32::INT endX, win32::INT endY);
win32::HDC ImageBeforeLoop();

// Called when the program has nothing else to do: copies the image for the next whole-image step,
// so that its command then works on the image in place at the speed it has without a history.
// Copies a slice at a time, so that the user never waits long for it; TRUE while slices remain.
win32::BOOL PrepareNextHistoryStep();
// After the command's last step: tells the user, once per image, that a step was too large to keep.
void EndHistoryStep(win32::HWND window);

// Opening a file forgets every step; saving makes the current state the one Modified is 0 at.
void ClearHistory(win32::HWND window);
void MarkHistorySaved();

void UndoCommand(win32::HWND window);
void RedoCommand(win32::HWND window);
