#include <algorithm>
#include <cstring>

#include "platform/core/codecs/image_encoders.h"

namespace win32::core {
namespace {

// Columns are read a few at a time, so each row receives a run of neighbouring pixels.
constexpr int kBlockColumns = 8;

// Every colour is a COLORREF: on a little-endian machine its first three bytes are R, G, B. With
// three bytes a pixel, each is stored as four whose fourth the next pixel overwrites; the last
// pixel of a row is stored as three.
template <int BytesPerPixel>
void FetchColumns(const Bitmap& b, int first, int count, std::uint8_t* rows, std::size_t stride) {
    const std::uint32_t mask = BytesPerPixel == 4 ? 0x00FFFFFF : 0xFFFFFFFF;
    const int wide = BytesPerPixel == 3 ? b.width - 1 : b.width;  // pixels stored four bytes wide
    const std::uint32_t* base = b.pixels.data() + first;
    const std::size_t height = static_cast<std::size_t>(b.height);
    int x = 0;
    for (; x + kBlockColumns <= wide; x += kBlockColumns) {
        const std::uint32_t* column = base + static_cast<std::size_t>(x) * height;
        std::uint8_t* into = rows + static_cast<std::size_t>(x) * BytesPerPixel;
        for (int t = 0; t < count; ++t, into += stride)
            for (int c = 0; c < kBlockColumns; ++c) {
                const std::uint32_t v = column[c * height + t] & mask;
                std::memcpy(into + c * BytesPerPixel, &v, 4);
            }
    }
    for (; x < b.width; ++x) {
        const std::uint32_t* column = base + static_cast<std::size_t>(x) * height;
        std::uint8_t* into = rows + static_cast<std::size_t>(x) * BytesPerPixel;
        for (int t = 0; t < count; ++t, into += stride) {
            const std::uint32_t v = column[t] & mask;
            std::memcpy(into, &v, x < wide ? 4 : 3);
        }
    }
}

}  // namespace

void FetchRows(const Bitmap& b, int first, int count, std::uint8_t* rows, std::size_t stride, int bytesPerPixel) {
    if (b.layout == PixelLayout::Columns) {
        if (bytesPerPixel == 4) FetchColumns<4>(b, first, count, rows, stride);
        else FetchColumns<3>(b, first, count, rows, stride);
        return;
    }
    for (int t = 0; t < count; ++t)
        for (int x = 0; x < b.width; ++x) {
            const std::uint32_t v = b.At(x, first + t);
            std::memcpy(rows + t * stride + static_cast<std::size_t>(x) * bytesPerPixel, &v, 3);
            if (bytesPerPixel == 4) rows[t * stride + static_cast<std::size_t>(x) * 4 + 3] = 0;
        }
}

}  // namespace win32::core
