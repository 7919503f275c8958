// Moving the image between the program and BMP files or the clipboard.
#pragma once

#include "program/app_state.h"

// "Image files" of every format opened, "bitmap files", "all files" and one entry per format saved,
// as NUL-separated pairs ending in a second NUL.
extern const char kBitmapFileFilter[];

void FillMainFileDialog(win32::HWND window);
void FillLayerFileDialog(win32::HWND window);

win32::INT FileExists(const char* path);
win32::HBITMAP LoadBitmapFile(win32::HWND window, win32::BITMAP* record, const char* path);
win32::INT SaveBitmapFile(win32::HDC surface, win32::HBITMAP bitmap, const char* path);

void ShowLoadFailure(win32::HWND owner);

void OpenImageFile(win32::HWND window);
// A file named without the dialog, as the command line names it: opened as Open opens the file
// its dialog chose.
void OpenNamedImageFile(win32::HWND window, const char* path);
void OpenRecentFile(win32::HWND window, int entry);  // entry 0..3
void SaveImageFile(win32::HWND window);
// The image written to path in the format its name asks for, a BMP file when it names none, as Save
// writes it; 1 on success.
win32::INT SaveImageByName(const char* path);
void CopyImageToClipboard(win32::HWND window);
