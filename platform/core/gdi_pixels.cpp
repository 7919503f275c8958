// Single pixels: the records behind the inline GetPixel/SetPixel, and the rules for every case
// those records leave to the out-of-line path.
#include <vector>

#include "platform/core/gdi_internal.h"
#include "platform/core/gdi_state.h"

namespace win32::detail {
// Base address and length of the vector behind Records(). The two are rewritten together, because
// a resize can move the elements.
DcFastPath* g_dcFastPaths = nullptr;
std::uintptr_t g_dcFastPathCount = 0;
}  // namespace win32::detail

namespace win32::core::gdi {

namespace {

std::vector<detail::DcFastPath>& Records() {
    static std::vector<detail::DcFastPath> records;
    return records;
}

// The shift binds tighter than the mask. The generation is dropped, so handles that differ only in
// generation share a slot.
std::uintptr_t SlotOf(HDC hdc) {
    return reinterpret_cast<std::uintptr_t>(hdc) >> detail::kHandleIndexShift & detail::kHandleIndexMask;
}

void Publish() {
    detail::g_dcFastPaths = Records().data();
    detail::g_dcFastPathCount = Records().size();
}

bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// Rebuilds the record from the DC's current view. A handle that ViewOf rejects leaves a default
// record, and a DC with nothing to draw on keeps only its handle.
void RefreshFastPath(HDC hdc) {
    std::vector<detail::DcFastPath>& records = Records();
    std::uintptr_t slot = SlotOf(hdc);
    if (slot >= records.size()) {
        records.resize(slot + 1);
        Publish();
    }
    detail::DcFastPath& f = records[slot];
    // Cleared first, so the early returns below cannot leave an old origin or old bounds behind.
    f = detail::DcFastPath{};
    DcView view;
    if (!ViewOf(hdc, &view)) return;
    f.handle = reinterpret_cast<std::uintptr_t>(hdc);
    if (!view.bitmap || IsEmpty(view.drawable)) return;
    const Bitmap& b = *view.bitmap;
    // Computed as an address, not by pointer arithmetic: DC (0, 0) may lie outside the surface.
    std::intptr_t offset = static_cast<std::intptr_t>(view.dx) * b.height + view.dy;
    // Pixels lie column by column, so x moves by the bitmap's height. With height 100, dx 5 and dy
    // 7 the offset is 507 pixels, or 2028 bytes; DC point (2, 3) is 203 pixels further on.
    f.origin = reinterpret_cast<std::uint32_t*>(
        reinterpret_cast<std::uintptr_t>(view.bitmap->pixels.data()) +
        static_cast<std::uintptr_t>(offset * static_cast<std::intptr_t>(sizeof(std::uint32_t))));
    f.stride = b.height;
    f.left = view.drawable.left;
    f.top = view.drawable.top;
    f.right = view.drawable.right;
    f.bottom = view.drawable.bottom;
    // Shallower bitmaps need their colours quantised before storing, as SetPixelSlow does.
    f.directWrite = b.bitsPerPixel >= 24;
}

void ClearFastPath(HDC hdc) {
    std::uintptr_t slot = SlotOf(hdc);
    if (slot < Records().size()) Records()[slot] = detail::DcFastPath{};
}

void ResetFastPaths() {
    Records().clear();
    Records().shrink_to_fit();
    Publish();
}

}  // namespace win32::core::gdi

namespace win32::detail {

using namespace core::gdi;

COLORREF GetPixelSlow(HDC hdc, int x, int y) {
    DcView view;
    if (!ViewOf(hdc, &view) || !view.bitmap || !Contains(view.drawable, x, y)) return CLR_INVALID;
    return view.bitmap->At(x + view.dx, y + view.dy);
}

// Returns the colour actually stored, which can differ from the one requested after quantising.
COLORREF SetPixelSlow(HDC hdc, int x, int y, COLORREF color) {
    DcView view;
    if (!ViewOf(hdc, &view) || !view.bitmap || !Contains(view.drawable, x, y)) return CLR_INVALID;
    COLORREF stored = QuantiseTo(*view.bitmap, color);
    view.bitmap->At(x + view.dx, y + view.dy) = stored;
    return stored;
}

}  // namespace win32::detail
