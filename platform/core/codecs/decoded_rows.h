// What every decoder shares: the size limit, and rows of samples stored into a bitmap's columns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/codecs/image_decoders.h"
#include "platform/core/gdi/bitmap.h"

namespace win32::core {

// Rows a decoder that works a band at a time hands over at once.
inline constexpr int kDecodeBandRows = 64;

// The declared size of an image, checked before anything is allocated for it.
bool FitsPixelLimit(std::int64_t width, std::int64_t height);

// An empty 32-bit bitmap of that size whose pixels the rows fill.
void StartBitmap(Bitmap& b, int width, int height);

enum class Samples {
    Rgb8,          // R, G, B
    Rgbx8,         // R, G, B, unused
    Rgba8,         // R, G, B, straight alpha
    PremultipliedRgba8,
};
inline constexpr int kSampleBytes[] = {3, 4, 4, 4};
inline int BytesPerPixel(Samples s) { return kSampleBytes[static_cast<int>(s)]; }

// count rows, top row first, the first of them image row `first`; each row's samples at
// rows + t * stride. Alpha is composited over white.
void StoreRows(Bitmap& b, int first, int count, const std::uint8_t* rows, std::ptrdiff_t stride, Samples samples);

// Turns the image by its EXIF orientation (1 to 8; anything else leaves it as it is).
void ApplyOrientation(Bitmap& b, int orientation);

}  // namespace win32::core
