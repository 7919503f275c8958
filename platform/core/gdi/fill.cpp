// FillRect's pixels: a solid area in one colour, clipped like every other drawing call.
#include <algorithm>

#include "platform/core/gdi/painters.h"

namespace win32::core::gdi {

RECT FillArea(const DcView& d, const Operation& op) {
    // FillRect has already clipped, but the journal also calls this directly with parts of
    // recorded fills.
    RECT area = Intersect(RECT{op.x, op.y, op.x + op.width, op.y + op.height}, d.drawable);
    if (IsEmpty(area)) return RECT{};
    Bitmap& b = *d.bitmap;
    bool rows = b.layout == PixelLayout::Rows;
    // Each run follows the direction in which pixels are contiguous: an area 30 wide and 4 high
    // takes 4 runs of 30 in Rows layout, otherwise 30 runs of 4.
    LONG lines = rows ? area.bottom - area.top : area.right - area.left;
    LONG length = rows ? area.right - area.left : area.bottom - area.top;
    std::uint32_t* first = &b.At(area.left + d.dx, area.top + d.dy);
    std::ptrdiff_t step = rows ? b.YStride() : b.XStride();
    for (LONG n = 0; n < lines; ++n) std::fill_n(first + n * step, length, op.colour);
    return RECT{area.left + d.dx, area.top + d.dy, area.right + d.dx, area.bottom + d.dy};
}

}  // namespace win32::core::gdi
