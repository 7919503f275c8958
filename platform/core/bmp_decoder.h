// The platform's bitmap loader: Windows and OS/2 BMP files into the core's pixel store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/bitmap.h"

namespace win32::core {

// Decodes a whole BMP file (file header included). On success *out holds the image at the file's
// own depth, top row first, with dibSection false; on any failure it returns false and leaves *out
// as it was. Never reads outside [data, data + size).
bool DecodeBmp(const std::uint8_t* data, std::size_t size, Bitmap* out);

}  // namespace win32::core
