/*
 * Copies a window's client surface pixel by pixel, top row first and with alpha set to 0xFF, into
 * a picture that is written as a PNG at scale 1. A missing or empty surface returns false before
 * the file is touched.
 */
#include "tests/support/png_file.h"

#include "tests/support/core_inspection.h"
#include "tools/resource_files.h"

namespace support {

bool WriteWindowPng(win32::HWND window, const std::string& path) {
    const win32::core::Bitmap* frame = win32::core::user::ClientSurface(window);
    if (!frame || frame->width <= 0 || frame->height <= 0) return false;
    resource_files::Picture picture{frame->width, frame->height, {}};
    picture.argb.reserve(static_cast<std::size_t>(frame->width) * frame->height);
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) picture.argb.push_back(win32::core::ArgbOf(frame->At(x, y), 0xFF));
    return resource_files::WriteFile(path, resource_files::Png(picture, 1));
}

}  // namespace support
