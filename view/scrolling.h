// Scrolling the view: the window's scroll bars fitted to the image at its zoom, and the bars,
// wheel, keys and middle-button drag that move it.
#pragma once

#include "program/app_state.h"

// The client area between the toolbar and the status bar.
win32::RECT CanvasRect(win32::HWND window);
// Whether the whole image fits the canvas at a zoom, with no bar shown.
bool FitsCanvas(win32::HWND window, win32::INT zoomMode);
// Shows the bars the image needs at the current zoom and keeps ScrollX and ScrollY within them.
// It repaints nothing: the callers repaint what they changed.
void UpdateScrollBars(win32::HWND window);
// Scrolls as near to (x, y) as the bars allow and repaints when the view moved; true when it did.
bool ScrollTo(win32::HWND window, win32::INT x, win32::INT y);
// WM_HSCROLL (SB_HORZ) and WM_VSCROLL (SB_VERT) with their SB_ code.
void ScrollBarCommand(win32::HWND window, int bar, win32::WORD code);
// The arrow keys, Page Up and Down, Home and End; false for any other key.
bool ScrollKeyDown(win32::HWND window, win32::WPARAM key);
// Wheel: vertical; with Shift horizontal; with Ctrl a zoom step about the pointer per notch.
void WheelTurned(win32::HWND window, win32::WPARAM wParam, win32::LPARAM lParam);
// Dragging with the middle button moves the image with the pointer.
void PanButtonDown(win32::LPARAM position);
void PanMouseMove(win32::HWND window, win32::WPARAM keys, win32::LPARAM position);
void PanButtonUp();
