// The decoders of the image formats besides BMP: each reads a whole file held in memory into the
// display format (32 bits per pixel, colours as COLORREF), with alpha composited over white,
// colour profiles converted to sRGB and the declared size checked before any pixel memory is taken.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/gdi/bitmap.h"

namespace win32::core {

enum class DecodeStatus { Ok, TooLarge, Damaged, Unsupported };

// The decoder that the content's signature names; a BMP or a file of no known kind is Unsupported
// here. On anything but Ok, *out is left as it was.
DecodeStatus DecodeImage(const std::uint8_t* data, std::size_t size, Bitmap* out);

DecodeStatus DecodePng(const std::uint8_t* data, std::size_t size, Bitmap* out);
DecodeStatus DecodeJpeg(const std::uint8_t* data, std::size_t size, Bitmap* out);
DecodeStatus DecodeWebp(const std::uint8_t* data, std::size_t size, Bitmap* out);
DecodeStatus DecodeTiff(const std::uint8_t* data, std::size_t size, Bitmap* out);
DecodeStatus DecodeGif(const std::uint8_t* data, std::size_t size, Bitmap* out);
DecodeStatus DecodeHeif(const std::uint8_t* data, std::size_t size, Bitmap* out);

}  // namespace win32::core
