// Solid fills, as erasing a window's background needs them.
#include <algorithm>

#include "platform/core/gdi_internal.h"
#include "platform/core/gdi_state.h"

namespace win32::core::gdi {

void FillSolid(HDC hdc, const RECT& rect, COLORREF color) {
    DcView view;
    if (!ViewOf(hdc, &view) || !view.bitmap) return;
    RECT r = Intersect(rect, view.drawable);
    if (IsEmpty(r)) return;
    Bitmap& b = *view.bitmap;
    COLORREF stored = QuantiseTo(b, color);
    for (int x = r.left; x < r.right; ++x) {
        std::uint32_t* column = &b.At(x + view.dx, r.top + view.dy);
        std::fill(column, column + (r.bottom - r.top), stored);
    }
}

}  // namespace win32::core::gdi
