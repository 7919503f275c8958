// Image lists: a bitmap resource cut into cells of one size, kept as pictures ready to show.
#include <memory>
#include <vector>

#include "platform/core/gdi/internal.h"
#include "platform/core/handles.h"
#include "platform/core/user/controls.h"
#include "platform/core/world.h"

namespace win32::core::user {

// Cells are cut from left to right at the strip's full height, and columns that don't fill a cell
// are dropped: a strip 100 wide with cx 32 gives three cells and ignores the last 4 columns. A
// strip narrower than one cell fails, so a list that is returned has at least one.
HIMAGELIST LoadImageList(HINSTANCE instance, LPCSTR bitmap, int cx, COLORREF mask) {
    if (cx <= 0) return nullptr;
    HBITMAP strip = static_cast<HBITMAP>(LoadImageA(instance, bitmap, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    const Bitmap* b = gdi::BitmapOf(strip);
    if (!b || b->width < cx) {
        DeleteObject(strip);
        return nullptr;
    }
    auto list = std::make_unique<ImageList>();
    for (int cell = 0; cell < b->width / cx; ++cell) {
        IconImage image;
        image.width = cx;
        image.height = b->height;
        for (int y = 0; y < b->height; ++y)
            for (int x = 0; x < cx; ++x) {
                const COLORREF c = b->At(cell * cx + x, y);
                // Cells are stored row by row. A pixel equal to the mask becomes 0, fully
                // transparent; every other one gets full alpha.
                image.argb.push_back(c == mask ? 0 : ArgbOf(c, 0xFF));
            }
        list->cells.push_back(std::move(image));
    }
    // The cells hold their own pixels by now; b must not be used past this point.
    DeleteObject(strip);
    return ToHandle<HIMAGELIST>(S().imageLists.Add(std::move(list)));
}

IconImage ImageListCell(HIMAGELIST list, int index) {
    const ImageList* l = S().imageLists.Get(list);
    // Negative indexes are refused before the cast, which would turn them into huge ones.
    if (!l || index < 0 || static_cast<std::size_t>(index) >= l->cells.size()) return {};
    return l->cells[static_cast<std::size_t>(index)];
}

}  // namespace win32::core::user

namespace win32 {

using namespace core::user;

HIMAGELIST ImageList_LoadImageA(HINSTANCE instance, LPCSTR bitmap, int cx, int, COLORREF mask, UINT type, UINT) {
    return type == IMAGE_BITMAP ? LoadImageList(instance, bitmap, cx, mask) : nullptr;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    const ImageList* l = S().imageLists.Get(list);
    return l ? static_cast<int>(l->cells.size()) : 0;
}

BOOL ImageList_Destroy(HIMAGELIST list) { return S().imageLists.Remove(list) ? TRUE : FALSE; }

}  // namespace win32
