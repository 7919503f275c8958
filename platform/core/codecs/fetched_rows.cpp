#include <algorithm>

#include "platform/core/codecs/image_encoders.h"

namespace win32::core {

void FetchRows(const Bitmap& b, int first, int count, std::uint8_t* rows, std::size_t stride, int bytesPerPixel) {
    constexpr int kTileRows = 16;
    for (int t0 = 0; t0 < count; t0 += kTileRows) {
        const int n = std::min(kTileRows, count - t0);
        for (int x = 0; x < b.width; ++x)
            for (int t = 0; t < n; ++t) {
                const std::uint32_t c = b.At(x, first + t0 + t);
                std::uint8_t* p = rows + (t0 + t) * stride + static_cast<std::size_t>(x) * bytesPerPixel;
                p[0] = static_cast<std::uint8_t>(c), p[1] = static_cast<std::uint8_t>(c >> 8), p[2] = static_cast<std::uint8_t>(c >> 16);
                if (bytesPerPixel == 4) p[3] = 0;
            }
    }
}

}  // namespace win32::core
