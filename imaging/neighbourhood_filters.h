// Filters that compute every pixel from its 3 x 3 neighbourhood in SourceSurface.
#pragma once

#include "program/app_state.h"

void Blur(win32::HWND window);
void Sharpen(win32::HWND window);
void EdgeEmphasis(win32::HWND window);
void Engrave(win32::HWND window);
