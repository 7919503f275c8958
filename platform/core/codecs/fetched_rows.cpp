#include <algorithm>
#include <cstring>

#include "platform/core/codecs/image_encoders.h"

namespace win32::core {

void FetchRows(const Bitmap& b, int first, int count, std::uint8_t* rows, std::size_t stride, int bytesPerPixel) {
    // Every colour is a COLORREF: on a little-endian machine its first three bytes are R, G, B.
    // A pixel but the last of a row is stored as four bytes, the fourth overwritten by the next.
    for (int x = 0; x < b.width; ++x) {
        const bool last = x == b.width - 1 && bytesPerPixel == 3;
        std::uint8_t* into = rows + static_cast<std::size_t>(x) * bytesPerPixel;
        if (b.layout == PixelLayout::Columns) {
            const std::uint32_t* column = b.pixels.data() + static_cast<std::size_t>(x) * b.height + first;
            for (int t = 0; t < count; ++t, into += stride) {
                const std::uint32_t c = bytesPerPixel == 4 ? column[t] & 0x00FFFFFF : column[t];
                std::memcpy(into, &c, last ? 3 : 4);
            }
        } else {
            for (int t = 0; t < count; ++t, into += stride) {
                const std::uint32_t c = b.At(x, first + t) & (bytesPerPixel == 4 ? 0x00FFFFFF : 0xFFFFFFFF);
                std::memcpy(into, &c, last ? 3 : 4);
            }
        }
    }
}

}  // namespace win32::core
