// The rules that set, clamp and order the Selection, and the mouse handlers that drag it.
#pragma once

#include "program/app_state.h"

win32::POINT ClientToImage(win32::LPARAM position);
void ClampSelection(win32::INT validate);
void OrderSelection();
void SelectionButtonDown(win32::HWND window, win32::LPARAM position);
void SelectionMouseMove(win32::HWND window, win32::WPARAM keys, win32::LPARAM position);
void SelectionButtonUp(win32::HWND window, win32::LPARAM position);
// A drag whose pointer is at or beyond an edge of the canvas scrolls on, a little every tick.
void SelectionDragTick(win32::HWND window);
