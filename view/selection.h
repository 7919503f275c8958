// The rules that set, clamp and order the Selection, and the mouse handlers that drag it.
#pragma once

#include "app/app_state.h"

POINT ClientToImage(LPARAM position);
void ClampSelection(INT validate);
void OrderSelection();
void SelectionButtonDown(HWND window, LPARAM position);
void SelectionMouseMove(HWND window, WPARAM keys, LPARAM position);
void SelectionButtonUp(HWND window, LPARAM position);
