// Pixels handed to a desktop: rows of 0xFFRRGGBB, the form its images take, from the core's
// column-major 0x00BBGGRR.
#include <algorithm>

#include "platform/core/bitmap.h"
#include "platform/core/user_model.h"

namespace win32::core::user {

namespace {

std::uint32_t ToDesktop(std::uint32_t c) { return 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu); }

void CopyArea(const Bitmap& bitmap, const RECT& r, POINT origin, std::uint32_t* rows, int rowPixels) {
    for (LONG x = r.left; x < r.right; ++x) {
        const std::uint32_t* column = bitmap.pixels.data() + static_cast<std::size_t>(x) * bitmap.height;
        std::uint32_t* out = rows + (x - origin.x);
        for (LONG y = r.top; y < r.bottom; ++y)
            out[static_cast<std::size_t>(y - origin.y) * rowPixels] = ToDesktop(column[y]);
    }
}

}  // namespace

bool CopyClientPixels(HWND hwnd, const RECT& area, std::uint32_t* rows, int rowPixels, RECT* copied) {
    const Bitmap* surface = ClientSurface(hwnd);
    if (!surface || !rows || !copied || rowPixels <= 0) return false;
    RECT r{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
           std::min<LONG>({area.right, surface->width, area.left + rowPixels}), std::min<LONG>(area.bottom, surface->height)};
    if (r.right <= r.left || r.bottom <= r.top) r = RECT{0, 0, 0, 0};
    *copied = r;
    CopyArea(*surface, r, POINT{area.left, area.top}, rows, rowPixels);
    return true;
}

bool CopyBitmapPixels(const Bitmap* bitmap, int* width, int* height, std::vector<std::uint32_t>* rows) {
    if (!bitmap || !width || !height || !rows) return false;
    *width = bitmap->width;
    *height = bitmap->height;
    rows->assign(static_cast<std::size_t>(bitmap->width) * bitmap->height, 0);
    CopyArea(*bitmap, RECT{0, 0, bitmap->width, bitmap->height}, POINT{0, 0}, rows->data(), std::max(bitmap->width, 1));
    return true;
}

}  // namespace win32::core::user
