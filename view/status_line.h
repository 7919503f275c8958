#pragma once

#include "app/app_state.h"

void UpdateStatusText();
void UpdateZoomMenu(HWND window);
void ZoomCommand(HWND window, INT zoomMode);
