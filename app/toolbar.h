// The main window's toolbar: its eight buttons, its strip and its hot images.
#pragma once

#include "program/app_state.h"

// Makes the toolbar with its buttons, adds the tooltip style, loads the hot images, measures
// ToolbarOffset and hands the toolbar its hot images, in that order.
void CreateMainToolbar(win32::HWND window);
