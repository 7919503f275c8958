// Pictures of what a test drew, for a person to look at: PNG files of a window's client area.
#pragma once

#include <string>

#include "platform/win32.h"

namespace support {

// Writes a top-level window's framebuffer as a PNG (stored, not compressed); false
// when the window has none or the file cannot be written.
bool WriteWindowPng(win32::HWND window, const std::string& path);

}  // namespace support
