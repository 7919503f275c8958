#include "imaging/neighbourhood_filters.h"

#include "imaging/color_rules.h"
#include "imaging/operation_frame.h"

using namespace win32;

namespace {

// Weights by [dy + 1][dx + 1]; the neighbour at (x + dx, y + dy) is not mirrored.
struct Kernel {
    std::int32_t w[3][3];
    std::int32_t divisor;
};

constexpr Kernel BlurKernel{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 9};
constexpr Kernel SharpenKernel{{{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}}, 1};
constexpr Kernel EdgeKernel{{{0, 1, 0}, {1, -3, 1}, {0, 1, 0}}, 1};
constexpr Kernel EngraveKernel{{{2, 1, 0}, {1, 1, -1}, {0, -1, -2}}, 1};

using S = FrameStep;

void KernelFilter(HWND window, const Kernel& k, const char* progressFormat) {
    const FrameRow row{{S::ImageCheck, S::TimerStop, S::WaitText, S::MarkModified, S::SourceRefresh, S::BusyCursor,
                        S::PixelLoop, S::TimerRestart, S::CursorRestore},
                       progressFormat, Region::Selection};
    RunOperation(row, window, [&k](int x, int y) {
        std::int32_t r = 0, g = 0, b = 0;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                auto n = static_cast<std::int32_t>(GetPixel(App.SourceSurface, x + dx, y + dy));
                std::int32_t w = k.w[dy + 1][dx + 1];
                r += w * RedOf(n);
                g += w * GreenOf(n);
                b += w * BlueOf(n);
            }
        }
        r /= k.divisor;
        g /= k.divisor;
        b /= k.divisor;
        SetPixel(App.WorkSurface, x, y, static_cast<COLORREF>(PackColor(ClampChannel(r), ClampChannel(g), ClampChannel(b))));
    });
}

}  // namespace

void Blur(HWND window) { KernelFilter(window, BlurKernel, "ぼかし... %d%%"); }
void Sharpen(HWND window) { KernelFilter(window, SharpenKernel, "シャープ... %d%%"); }
void EdgeEmphasis(HWND window) { KernelFilter(window, EdgeKernel, "エッジ浮かし... %d%%"); }
void Engrave(HWND window) { KernelFilter(window, EngraveKernel, "彫り... %d%%"); }
