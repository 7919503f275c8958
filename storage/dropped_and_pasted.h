// Images that come without the open dialog: files dropped on the window, and what another
// program copied.
#pragma once

#include "platform/win32.h"

// WM_DROPFILES: the first file opens as Open opens it, the discard question first.
void OpenDroppedFiles(win32::HWND window, win32::HDROP drop);
// The clipboard's image becomes the image, as if opened but with no file name until saved; a
// file list on it opens its first file.
void PasteImage(win32::HWND window);
