// Each point operation through the program's own path (the operation frame, GetPixel and
// SetPixel on WorkSurface) against a plain row-order loop of the same arithmetic.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/app_state.h"
#include "imaging/color_rules.h"
#include "imaging/point_operations.h"

using namespace win32;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// No destructor: the DC and bitmap stay alive until the process ends, because App keeps pointing
// at them between runs.
struct ImageOnSurface {
    ImageOnSurface() {
        App = AppState{};
        App.WorkSurface = CreateCompatibleDC(nullptr);
        // A new memory DC holds a 1 x 1 monochrome bitmap, so a bitmap made compatible with
        // WorkSurface would be monochrome too; the screen's DC gives colour.
        HDC screen = GetDC(nullptr);
        App.ImageBitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);  // the display format, as Open gives
        ReleaseDC(nullptr, screen);
        SelectObject(App.WorkSurface, App.ImageBitmap);
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) SetPixel(App.WorkSurface, x, y, static_cast<COLORREF>((x * 7 + y * 13) & 0xFFFFFF));
        App.ImageWidth = kWidth;
        App.ImageHeight = kHeight;
        App.ImageLoaded = 1;
        App.EndX = kWidth;
        App.EndY = kHeight;
    }
};

template <void (*Operation)(HWND)>
void ThroughProgram(benchmark::State& state) {
    // Each instantiation has its own static, so an operation's first run resets App and fills a
    // fresh surface; later calls for the same operation skip that setup.
    static ImageOnSurface image;
    for (auto _ : state) {
        Operation(nullptr);
        benchmark::ClobberMemory();
    }
    // iterations() is 64-bit and comes first, so the product is too; in 32-bit int it would
    // overflow at 179 iterations of 12,000,000 pixels.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// The rule is a template argument, not a run-time pointer, so the compiler can inline it into the
// loop.
template <std::int32_t (*Rule)(std::int32_t)>
void PlainLoop(benchmark::State& state) {
    static std::vector<std::uint32_t> pixels = [] {
        std::vector<std::uint32_t> p(static_cast<std::size_t>(kWidth) * kHeight);
        // The mask keeps the top byte 0: the last index, 11999999, gives 155999987, well past
        // 0xFFFFFF.
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint32_t>(i * 13) & 0xFFFFFF;
        return p;
    }();
    for (auto _ : state) {
        std::uint32_t* p = pixels.data();
        // Works in place, so each pass starts from the previous pass's result.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x, ++p) *p = static_cast<std::uint32_t>(Rule(static_cast<std::int32_t>(*p)));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Fixes the second argument, since PlainLoop takes a rule of one argument.
std::int32_t Magic41(std::int32_t c) { return MagicRule(c, 41); }

}  // namespace

// The shared prefix lets --benchmark_filter=Invert/ run both halves of a pair.
BENCHMARK(ThroughProgram<InvertColors>)->Name("Invert/program")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop<InvertRule>)->Name("Invert/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(ThroughProgram<Grayscale>)->Name("Grayscale/program")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop<GrayscaleRule>)->Name("Grayscale/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(ThroughProgram<Sepia>)->Name("Sepia/program")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop<SepiaRule>)->Name("Sepia/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(ThroughProgram<ExtractRed>)->Name("ExtractRed/program")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop<ExtractRedRule>)->Name("ExtractRed/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(ThroughProgram<ExtractGreen>)->Name("ExtractGreen/program")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop<ExtractGreenRule>)->Name("ExtractGreen/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(ThroughProgram<ExtractBlue>)->Name("ExtractBlue/program")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop<ExtractBlueRule>)->Name("ExtractBlue/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(ThroughProgram<MagicFilter>)->Name("Magic/program")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop<Magic41>)->Name("Magic/plain")->Unit(benchmark::kMillisecond);
