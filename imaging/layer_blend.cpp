/*
 * Lets the user pick a bitmap file, loads it into SourceSurface and mixes it into the image in
 * WorkSurface one column at a time. RunOperation drives this through kLayerRow: ChooseLayerPicture
 * is its Prepare step, and BlendColumn then receives the columns of the Selection.
 */
#include "imaging/layer_blend.h"

#include "imaging/color_rules.h"
#include "imaging/operation_frame.h"
#include "imaging/pixel_surfaces.h"
#include "storage/bitmap_files.h"

using namespace win32;

namespace {

using S = FrameStep;

// There is no SourceRefresh here, because that step would copy the image over the layer picture in
// SourceSurface.
const FrameRow kLayerRow{{S::ImageCheck, S::MarkModified, S::Prepare, S::PixelLoop}, nullptr, Region::Selection};

// A cancelled dialog or a failed load returns kPrepareStop, so RunFrame ends before it records
// history or changes a pixel.
INT ChooseLayerPicture(HWND window) {
    FillLayerFileDialog(window);
    if (!GetOpenFileNameA(&App.LayerFileDialog)) return kPrepareStop;
    BITMAP record{};
    HBITMAP layer = LoadBitmapFile(nullptr, &record, App.LayerPath);
    if (!layer) {
        ShowLoadFailure(nullptr);
        return kPrepareStop;
    }
    // The surface now holds the layer, so it must not be deleted here.
    ReplaceSourceBitmap(layer);
    return kPrepareGoOn;
}

}  // namespace

void BlendColumn(const ColumnSpan& column) {
    const HDC from = ImageBeforeLoop();
    RowRange rows{column.first, column.last};
    const std::uint32_t* layer = ColumnRows(App.SourceSurface, column.x, 0, rows);
    const std::uint32_t* image = ColumnRows(from, column.x, 0, rows);
    std::uint32_t* work = ColumnRows(App.WorkSurface, column.x, 0, rows);
    // Both callbacks pass the layer first and the image second to BlendRule; change them together.
    WalkColumn(
        column, rows,
        [from](int x, int y) {
            auto l = static_cast<std::int32_t>(GetPixel(App.SourceSurface, x, y));
            auto w = static_cast<std::int32_t>(GetPixel(from, x, y));
            SetPixelV(App.WorkSurface, x, y, static_cast<COLORREF>(BlendRule(l, w)));
        },
        [layer, image, work](std::ptrdiff_t first, std::ptrdiff_t last) {
            for (std::ptrdiff_t y = first; y <= last; ++y)
                work[y] = static_cast<std::uint32_t>(BlendRule(static_cast<std::int32_t>(layer[y] & kColourBits),
                                                               static_cast<std::int32_t>(image[y] & kColourBits))) &
                          kColourBits;
        });
}

void BlendLayer(HWND window) { RunOperation(kLayerRow, window, BlendColumn, ChooseLayerPicture); }
