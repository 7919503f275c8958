#pragma once

#include "program/app_state.h"

void UpdateStatusText();
void UpdateZoomMenu(win32::HWND window);
void ZoomCommand(win32::HWND window, win32::INT zoomMode);
