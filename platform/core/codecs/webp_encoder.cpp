// WebP through libwebp, lossless.
#include <webp/encode.h>

#include <new>

#include "platform/core/codecs/image_encoders.h"

namespace win32::core {

// Fetches the whole picture at once, since libwebp's simple call wants one contiguous buffer. out
// is not touched until encoding has succeeded.
bool EncodeWebp(const Bitmap& b, std::vector<std::uint8_t>* out) {
    // WebP allows 16383 pixels a side, fewer than the 65535 of kMaxBitmapSide, so a valid bitmap
    // can be refused here.
    if (b.width <= 0 || b.height <= 0 || b.width > WEBP_MAX_DIMENSION || b.height > WEBP_MAX_DIMENSION) return false;
    try {
        const std::size_t stride = static_cast<std::size_t>(b.width) * 3;
        std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(b.height));
        FetchRows(b, 0, b.height, rows.data(), stride, 3);
        std::uint8_t* file = nullptr;
        const std::size_t size = WebPEncodeLosslessRGB(rows.data(), b.width, b.height, static_cast<int>(stride), &file);
        if (!size) return false;
        out->assign(file, file + size);
        WebPFree(file);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace win32::core
