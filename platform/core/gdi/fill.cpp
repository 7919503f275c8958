// FillRect: a solid area in one colour, clipped like every other drawing call.
#include <algorithm>

#include "platform/core/gdi/repeated_paints.h"
#include "platform/core/gdi/state.h"

namespace win32 {

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    using namespace core;
    using namespace core::gdi;
    COLORREF colour = 0;
    DcView view;
    if (!rect || !BrushColour(brush, &colour) || !ViewOf(hdc, &view)) return 0;
    RECT area = Intersect(*rect, view.drawable);
    if (!view.bitmap || IsEmpty(area)) return 1;
    const DeviceContext& dc = *DcOf(hdc);
    BeforeSurfaceWrite(dc, view, nullptr, nullptr);
    Bitmap& b = *view.bitmap;
    COLORREF stored = Quantiser(b)(colour & 0x00FFFFFF);
    bool rows = b.layout == PixelLayout::Rows;
    LONG lines = rows ? area.bottom - area.top : area.right - area.left;
    LONG length = rows ? area.right - area.left : area.bottom - area.top;
    std::uint32_t* first = &b.At(area.left + view.dx, area.top + view.dy);
    std::ptrdiff_t step = rows ? b.YStride() : b.XStride();
    for (LONG n = 0; n < lines; ++n) std::fill_n(first + n * step, length, stored);
    MarkWritten(b);
    AfterSurfaceWrite(dc, view, RECT{area.left + view.dx, area.top + view.dy, area.right + view.dx, area.bottom + view.dy},
                      nullptr, nullptr);
    return 1;
}

}  // namespace win32
