// The cost of the per-pixel platform calls: an inversion through GetPixel and SetPixel on a
// 4000 x 3000 memory DC, column by column as every operation visits it, against the same
// arithmetic on a plain row-major array in its own fastest order. The first may cost at most
// 1.5 times the second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "imaging/color_rules.h"
#include "platform/win32.h"

using namespace win32;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

std::int32_t Inverted(std::int32_t c) { return PackColor(255 - RedOf(c), 255 - GreenOf(c), 255 - BlueOf(c)); }

COLORREF Start(int x, int y) { return static_cast<COLORREF>((x * 7 + y * 13) & 0xFFFFFF); }

void InvertThroughGetPixelAndSetPixel(benchmark::State& state) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y) SetPixel(dc, x, y, Start(x, y));
    for (auto _ : state) {
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) {
                std::int32_t c = static_cast<std::int32_t>(GetPixel(dc, x, y));
                SetPixel(dc, x, y, static_cast<COLORREF>(Inverted(c)));
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
BENCHMARK(InvertThroughGetPixelAndSetPixel)->Unit(benchmark::kMillisecond);

void InvertPlainArray(benchmark::State& state) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels[static_cast<std::size_t>(y) * kWidth + x] = Start(x, y);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * kWidth;
            for (int x = 0; x < kWidth; ++x) row[x] = static_cast<std::uint32_t>(Inverted(static_cast<std::int32_t>(row[x])));
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(InvertPlainArray)->Unit(benchmark::kMillisecond);

}  // namespace
