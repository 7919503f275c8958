// Filters that compute every pixel from its 3 x 3 neighbourhood in SourceSurface.
#pragma once

#include "app/app_state.h"

void Blur(HWND window);
void Sharpen(HWND window);
void EdgeEmphasis(HWND window);
void Engrave(HWND window);
