/*
 * Runs 3 x 3 weighted sums over the Selection, reading SourceSurface and writing WorkSurface. A
 * public filter picks a kernel and a progress text; KernelFilter builds the steps, and
 * RunOperation hands the columns to FilterColumn. That gives WalkColumn two forms of the same sum,
 * FilterPixel through GetPixel and FilterRows on the pixel memory, which must agree.
 */
#include "imaging/neighbourhood_filters.h"

#include <bit>

#include "imaging/color_rules.h"
#include "imaging/operation_frame.h"

using namespace win32;

namespace {

// Weights by [dy + 1][dx + 1]; the neighbour at (x + dx, y + dy) is not mirrored.
struct Kernel {
    std::int32_t w[3][3];
    std::int32_t divisor;
};

// In these four kernels the weights add up to the divisor, so an area of one colour stays as it
// is: here 9 * 100 / 9 = 100.
constexpr Kernel BlurKernel{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 9};
// A channel of 100 whose four direct neighbours are 90 becomes 500 - 360 = 140.
constexpr Kernel SharpenKernel{{{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}}, 1};
constexpr Kernel EdgeKernel{{{0, 1, 0}, {1, -3, 1}, {0, 1, 0}}, 1};
constexpr Kernel EngraveKernel{{{2, 1, 0}, {1, 1, -1}, {0, -1, -2}}, 1};

template <const Kernel& K>
void FilterPixel(int x, int y) {
    std::int32_t r = 0, g = 0, b = 0;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            auto n = static_cast<std::int32_t>(GetPixel(App.SourceSurface, x + dx, y + dy));
            std::int32_t w = K.w[dy + 1][dx + 1];
            r += w * RedOf(n);
            g += w * GreenOf(n);
            b += w * BlueOf(n);
        }
    }
    // Sums can leave the channel range: under SharpenKernel a 0 among neighbours of 255 gives
    // -1020. Division comes before clamping, or BlurKernel's sums would be cut off too early.
    SetPixel(App.WorkSurface, x, y,
             static_cast<COLORREF>(
                 PackColor(ClampChannel(r / K.divisor), ClampChannel(g / K.divisor), ClampChannel(b / K.divisor))));
}

// Inside the surfaces each byte of a pixel is one channel, red first, and the top byte is 0, which
// every kernel keeps 0; a row further down is 4 bytes on. So one loop over bytes computes all three
// channels, with the same sums as the per-pixel rule (no read there is CLR_INVALID).
static_assert(std::endian::native == std::endian::little);

template <const Kernel& K>
void FilterRows(const std::uint32_t* left, const std::uint32_t* centre, const std::uint32_t* right, std::uint32_t* work,
                std::ptrdiff_t first, std::ptrdiff_t last) {
    // The restrict promise holds because the reads are from SourceSurface and the writes go to
    // WorkSurface.
    const unsigned char* __restrict columns[3] = {reinterpret_cast<const unsigned char*>(left),
                                                  reinterpret_cast<const unsigned char*>(centre),
                                                  reinterpret_cast<const unsigned char*>(right)};
    unsigned char* __restrict out = reinterpret_cast<unsigned char*>(work);
    for (std::ptrdiff_t i = first * 4; i < (last + 1) * 4; ++i) {
        std::int32_t sum = 0;
        // Steps of 4 bytes stay in the same channel: i = 41 is green in row 10 and reads bytes 37,
        // 41 and 45 of the three columns.
        for (int dx = 0; dx < 3; ++dx)
            for (int dy = 0; dy < 3; ++dy) sum += K.w[dy][dx] * columns[dx][i + (dy - 1) * 4];
        out[i] = static_cast<unsigned char>(ClampChannel(sum / K.divisor));
    }
}

template <const Kernel& K>
void FilterColumn(const ColumnSpan& column) {
    RowRange rows{column.first, column.last};
    // FilterRows reads one row above and below the span in these three columns but writes only
    // inside it. The 64-bit constants keep x - 1 and x + 1 from overflowing at the ends of the int
    // range.
    const std::uint32_t* left = ColumnRows(App.SourceSurface, column.x - 1LL, 1, rows);
    const std::uint32_t* centre = ColumnRows(App.SourceSurface, column.x, 1, rows);
    const std::uint32_t* right = ColumnRows(App.SourceSurface, column.x + 1LL, 1, rows);
    std::uint32_t* work = ColumnRows(App.WorkSurface, column.x, 0, rows);
    WalkColumn(column, rows, FilterPixel<K>, [=](std::ptrdiff_t first, std::ptrdiff_t last) {
        FilterRows<K>(left, centre, right, work, first, last);
    });
}

using S = FrameStep;

template <const Kernel& K>
void KernelFilter(HWND window, const char* progressFormat) {
    // SourceRefresh must come before PixelLoop: the sums need the unfiltered neighbours, and the
    // column to the left has already been overwritten in WorkSurface.
    const FrameRow row{{S::ImageCheck, S::TimerStop, S::WaitText, S::MarkModified, S::SourceRefresh, S::BusyCursor,
                        S::PixelLoop, S::TimerRestart, S::CursorRestore},
                       progressFormat, Region::Selection};
    RunOperation(row, window, FilterColumn<K>);
}

}  // namespace

void Blur(HWND window) { KernelFilter<BlurKernel>(window, "ぼかし... %d%%"); }
void Sharpen(HWND window) { KernelFilter<SharpenKernel>(window, "シャープ... %d%%"); }
void EdgeEmphasis(HWND window) { KernelFilter<EdgeKernel>(window, "エッジ浮かし... %d%%"); }
void Engrave(HWND window) { KernelFilter<EngraveKernel>(window, "彫り... %d%%"); }
