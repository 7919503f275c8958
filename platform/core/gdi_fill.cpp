// FillRect: a solid area in one colour, clipped like every other drawing call.
#include <algorithm>

#include "platform/core/gdi_state.h"

namespace win32 {

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    using namespace core::gdi;
    COLORREF colour = 0;
    DcView view;
    if (!rect || !BrushColour(brush, &colour) || !ViewOf(hdc, &view)) return 0;
    RECT area = Intersect(*rect, view.drawable);
    if (!view.bitmap || IsEmpty(area)) return 1;
    COLORREF stored = Quantiser(*view.bitmap)(colour & 0x00FFFFFF);
    for (LONG x = area.left; x < area.right; ++x) {
        std::uint32_t* column = &view.bitmap->At(x + view.dx, area.top + view.dy);
        std::fill(column, column + (area.bottom - area.top), stored);
    }
    return 1;
}

}  // namespace win32
