// Zooming in and out through the levels, about the canvas's centre or the pointer, and the level
// at which the whole image fits.
#pragma once

#include "program/app_state.h"

// One level up (direction 1) or down (-1), the image point under anchor staying there; nothing at
// the last level.
void ZoomStep(win32::HWND window, int direction, win32::POINT anchor);
void ZoomInCommand(win32::HWND window);
void ZoomOutCommand(win32::HWND window);
// The largest level at which the whole image fits the canvas; 100 % while no image is open.
void ZoomFitCommand(win32::HWND window);
// Grays the zoom-in item at the largest level and the zoom-out item at the smallest.
void UpdateZoomStepItems(win32::HMENU menu);
