// What the main window builds when it is created, keeps fitted when it is resized and releases
// when it is destroyed.
#pragma once

#include "program/app_state.h"

void CreateWindowFurniture(win32::HWND window);
void FitBars();
void ReleaseWindowFurniture(win32::HWND window);
