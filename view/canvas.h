// The canvas: the image at its zoom below the toolbar, over the checker, with the marquee on top.
#pragma once

#include "program/app_state.h"

void PaintCanvas(win32::HWND window, win32::HDC workSurface);
void DrawCheckerBackground(win32::HDC paintDc, win32::HWND window, win32::INT bitmapId);
// RefreshTimer's tick: the dashes move one pixel.
void CanvasTimerTick(win32::HWND window);
// A newly loaded image: put into WorkSurface, named in the title, all of it selected and written in
// the status line, unchanged, with no edit history.
void ResetView(win32::HWND window);
