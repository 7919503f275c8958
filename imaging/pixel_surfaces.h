// WorkSurface and SourceSurface: memory DCs, each holding one bitmap.
#pragma once

#include "program/app_state.h"

void CreatePixelSurfaces(win32::HWND window);
void DeletePixelSurfaces();
// Takes ImageBitmap out of WorkSurface and deletes it.
void DiscardImage();
// Puts a bitmap into SourceSurface as SourceBitmap; an empty one leaves the surface as it was.
void ReplaceSourceBitmap(win32::HBITMAP bitmap);
// SourceSurface becomes an exact copy of the image, extent included.
void RefreshSourceSurface();
