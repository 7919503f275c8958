// A clipboard image handed to a desktop: rows of 0xFFRRGGBB, the form its images take.
#include "platform/core/gdi/bitmap.h"
#include "platform/core/user/model.h"

namespace win32::core::user {

bool CopyBitmapPixels(const Bitmap* bitmap, int* width, int* height, std::vector<std::uint32_t>* rows) {
    if (!bitmap || !width || !height || !rows) return false;
    *width = bitmap->width;
    *height = bitmap->height;
    rows->resize(static_cast<std::size_t>(bitmap->width) * bitmap->height);
    std::uint32_t* out = rows->data();
    for (int y = 0; y < bitmap->height; ++y)
        for (int x = 0; x < bitmap->width; ++x) *out++ = ArgbOf(bitmap->At(x, y), 0xFF);
    return true;
}

}  // namespace win32::core::user
