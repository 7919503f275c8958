// The writers of the image formats besides BMP: each turns a bitmap's colours into a whole file
// in memory. PNG, TIFF and WebP are lossless; JPEG is written at quality 92.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/gdi/bitmap.h"

namespace win32::core {

inline constexpr int kJpegQuality = 92;

// Rows top row first, R, G, B and (with bytesPerPixel 4) an unused byte per pixel.
void FetchRows(const Bitmap& b, int first, int count, std::uint8_t* rows, std::size_t stride, int bytesPerPixel);

// False on any failure, memory short included; *out then holds nothing of use.
bool EncodePng(const Bitmap& b, std::vector<std::uint8_t>* out);
bool EncodeJpeg(const Bitmap& b, std::vector<std::uint8_t>* out);
bool EncodeWebp(const Bitmap& b, std::vector<std::uint8_t>* out);
bool EncodeTiff(const Bitmap& b, std::vector<std::uint8_t>* out);

}  // namespace win32::core
