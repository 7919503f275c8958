#pragma once

#include "program/app_state.h"

void UpdateStatusText();
void UpdateZoomMenu(win32::HWND window);
// The image point under anchor (a client position; by default the canvas's top-left corner, so
// that at scroll origin the image stays at its place) stays under it.
void ZoomCommand(win32::HWND window, win32::INT zoomMode);
void ZoomCommand(win32::HWND window, win32::INT zoomMode, win32::POINT anchor);
