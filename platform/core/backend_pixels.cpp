// A clipboard image handed to a desktop: rows of 0xFFRRGGBB, the form its images take.
#include "platform/core/bitmap.h"
#include "platform/core/user_model.h"

namespace win32::core::user {

bool CopyBitmapPixels(const Bitmap* bitmap, int* width, int* height, std::vector<std::uint32_t>* rows) {
    if (!bitmap || !width || !height || !rows) return false;
    *width = bitmap->width;
    *height = bitmap->height;
    rows->resize(static_cast<std::size_t>(bitmap->width) * bitmap->height);
    std::uint32_t* out = rows->data();
    for (int y = 0; y < bitmap->height; ++y)
        for (int x = 0; x < bitmap->width; ++x) {
            std::uint32_t c = bitmap->At(x, y);
            *out++ = 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
        }
    return true;
}

}  // namespace win32::core::user
