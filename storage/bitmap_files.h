// Moving the image between the program and BMP files or the clipboard.
#pragma once

#include "app/app_state.h"

// "Bitmap files" and "all files", as NUL-separated pairs ending in a second NUL.
extern const char kBitmapFileFilter[];

void FillMainFileDialog(HWND window);
void FillLayerFileDialog(HWND window);

INT FileExists(const char* path);
HBITMAP LoadBitmapFile(HWND window, BITMAP* record, const char* path);
INT SaveBitmapFile(HDC surface, HBITMAP bitmap, const char* path);
void ResetView(HWND window);

void ShowLoadFailure(HWND owner);

void OpenImageFile(HWND window);
void OpenRecentFile(HWND window, int entry);  // entry 0..3
void SaveImageFile(HWND window);
void CopyImageToClipboard(HWND window);
