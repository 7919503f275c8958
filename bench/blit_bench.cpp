// One canvas paint of a 1920 x 1080 window from a 4000 x 3000 image: the 100 % copy of the
// paint rectangle, and the 200 % and 50 % stretches of the whole image cut to the window.
#include <benchmark/benchmark.h>

#include "platform/core/gdi_internal.h"
#include "platform/win32.h"

using namespace win32;

namespace {

constexpr int kImageWidth = 4000;
constexpr int kImageHeight = 3000;
constexpr int kWindowWidth = 1920;
constexpr int kWindowHeight = 1080;

struct Scene {
    HDC image = CreateCompatibleDC(nullptr);
    HBITMAP imageBitmap = CreateBitmap(kImageWidth, kImageHeight, 1, 32, nullptr);
    HBITMAP framebuffer = CreateBitmap(kWindowWidth, kWindowHeight, 1, 32, nullptr);
    HDC window = core::gdi::CreateSurfaceDC(framebuffer, POINT{0, 0}, RECT{0, 0, kWindowWidth, kWindowHeight});
    HGDIOBJ previous = SelectObject(image, imageBitmap);

    Scene() {
        for (int x = 0; x < kImageWidth; ++x)
            for (int y = 0; y < kImageHeight; ++y) SetPixel(image, x, y, static_cast<COLORREF>(x * 31 + y * 17));
    }
    ~Scene() {
        DeleteDC(window);
        core::gdi::DestroyBitmap(framebuffer);
        SelectObject(image, previous);
        DeleteObject(imageBitmap);
        DeleteDC(image);
    }
};

void PaintAt100(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        BitBlt(s.window, 0, 0, kWindowWidth, kWindowHeight, s.image, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PaintAt100)->Unit(benchmark::kMillisecond);

void PaintAt200(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        StretchBlt(s.window, 0, 0, 2 * kImageWidth, 2 * kImageHeight, s.image, 0, 0, kImageWidth, kImageHeight, SRCCOPY);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PaintAt200)->Unit(benchmark::kMillisecond);

void PaintAt50(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        StretchBlt(s.window, 0, 0, kImageWidth / 2, kImageHeight / 2, s.image, 0, 0, kImageWidth, kImageHeight, SRCCOPY);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PaintAt50)->Unit(benchmark::kMillisecond);

}  // namespace
