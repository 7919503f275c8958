// Blends a second BMP file into the Selection at equal weight.
#pragma once

#include "app/app_state.h"

void BlendLayer(win32::HWND window);
