// The blits of a paint at each zoom on their own, from a square image of columns into a window's
// rows, at sizes from a checker tile up to a large image: halving (50 %), the copy that turns
// columns into rows (100 %) and doubling (200 %). The image changes before each, so nothing
// computed before is reused.
#include <benchmark/benchmark.h>

#include "platform/win32.h"
#include "tests/support/core_inspection.h"

using namespace win32;

namespace {

enum class Zoom { Half, Same, Double };

void Blit(benchmark::State& state, Zoom zoom) {
    int side = static_cast<int>(state.range(0));
    int out = zoom == Zoom::Half ? side / 2 : zoom == Zoom::Same ? side : 2 * side;
    HDC imageDc = CreateCompatibleDC(nullptr);
    HBITMAP image = CreateBitmap(side, side, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(imageDc, image);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) SetPixel(imageDc, x, y, static_cast<COLORREF>((x * 7 + y * 13) & 0xFFFFFF));
    HBITMAP framebuffer = CreateBitmap(out, out, 1, 32, nullptr);
    core::gdi::BitmapOf(framebuffer)->layout = core::PixelLayout::Rows;
    HDC window = core::gdi::CreateSurfaceDC(framebuffer, POINT{0, 0}, RECT{0, 0, out, out});
    for (auto _ : state) {
        SetPixel(imageDc, 0, 0, static_cast<COLORREF>(state.iterations() & 0xFF));
        if (zoom == Zoom::Same)
            BitBlt(window, 0, 0, side, side, imageDc, 0, 0, SRCCOPY);
        else
            StretchBlt(window, 0, 0, out, out, imageDc, 0, 0, side, side, SRCCOPY);
    }
    state.SetBytesProcessed(state.iterations() * (std::int64_t{side} * side + std::int64_t{out} * out) * 4);
    DeleteDC(window);
    DeleteObject(framebuffer);
    SelectObject(imageDc, previous);
    DeleteObject(image);
    DeleteDC(imageDc);
}

}  // namespace

BENCHMARK_CAPTURE(Blit, Halve, Zoom::Half)->RangeMultiplier(2)->Range(64, 4096)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blit, Turn, Zoom::Same)->RangeMultiplier(2)->Range(32, 2048)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blit, Double, Zoom::Double)->RangeMultiplier(2)->Range(16, 1024)->Unit(benchmark::kMicrosecond);
