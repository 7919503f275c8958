// Saving in the other formats: chosen by the extension of the name saved to.
#pragma once

#include "platform/win32.h"

// The kind of file a name asks for (IMAGE_FILE_PNG ...), or 0 for a BMP: .bmp, no extension and
// every name we do not know.
win32::UINT SavedKindOf(const char* path);
// Writes the bitmap as a file of that kind through the same crash-safe path as a BMP; 1 on success,
// else 0 with the old file as it was.
win32::INT SaveEncodedFile(win32::HBITMAP bitmap, const char* path, win32::UINT kind);
