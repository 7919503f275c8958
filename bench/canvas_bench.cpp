// The canvas of the running program on the headless back end: a 4000 x 3000 image in a 1920 x 1080
// client area, checker on, the whole image selected. One full paint at each zoom (after an edit,
// so nothing computed before is reused, and repeated), and one timer tick with its repaint and
// the hand-over of what changed. The 50 % paint runs beside OpenCV's nearest-neighbour resize
// into the same size, single-threaded. Then the view's steps: a notch of the wheel and its repaint
// at every level, the tick at every level and scroll position, and the first paint of a shrunk
// level after an edit beside OpenCV's area resize of the part that is shown.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/headless/headless_backend.h"
#include "program/app_state.h"
#include "tests/support/core_inspection.h"
#include "tests/support/program_start.h"
#include "view/canvas.h"
#include "view/scrolling.h"
#include "view/status_line.h"
#include "view/zoom.h"

using namespace win32;

namespace {

constexpr int kImageWidth = 4000;
constexpr int kImageHeight = 3000;
constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;

class Program {
public:
    Program() {
        std::string folder = (std::filesystem::temp_directory_path() / "lumatrove-bench-XXXXXX").string();
        if (mkdtemp(folder.data())) setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        window = support::StartProgram(backend_);
        support::SetClientSize(window, kClientWidth, kClientHeight);
        HDC screen = GetDC(nullptr);
        App.ImageBitmap = CreateCompatibleBitmap(screen, kImageWidth, kImageHeight);
        ReleaseDC(nullptr, screen);
        SelectObject(App.WorkSurface, App.ImageBitmap);
        for (int x = 0; x < kImageWidth; ++x)
            for (int y = 0; y < kImageHeight; ++y)
                SetPixel(App.WorkSurface, x, y, static_cast<COLORREF>((x * 7 + y * 13) & 0xFFFFFF));
        App.ImageWidth = kImageWidth;
        App.ImageHeight = kImageHeight;
        App.ImageLoaded = 1;
        App.EndX = kImageWidth;
        App.EndY = kImageHeight;
        App.CheckBackground = 1;
    }
    // The whole client area repainted with erase, as after an operation or a zoom change.
    void FullPaint() {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
    }
    void Tick() {
        CanvasTimerTick(window);
        UpdateWindow(window);
    }
    // A zoom level, scrolled to a fraction of the way across and down.
    void View(INT mode, double across, double down) {
        ZoomCommand(window, mode);
        SCROLLINFO h{sizeof h, SIF_ALL, 0, 0, 0, 0, 0}, v = h;
        GetScrollInfo(window, SB_HORZ, &h);
        GetScrollInfo(window, SB_VERT, &v);
        ScrollTo(window, static_cast<INT>(across * (h.nMax - static_cast<INT>(h.nPage) + 1)),
                 static_cast<INT>(down * (v.nMax - static_cast<INT>(v.nPage) + 1)));
        FullPaint();
    }
    // A notch of the wheel, down or up, with the pointer amid the canvas, and its repaint.
    void Wheel(bool down) {
        SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(down ? -WHEEL_DELTA : WHEEL_DELTA)),
                     MAKELPARAM(960, 540));
        UpdateWindow(window);
    }
    HWND window = nullptr;

private:
    headless::HeadlessBackend backend_;
};

Program& TheProgram() {
    static Program program;
    return program;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// OpenCV's nearest-neighbour halving of the same pixels, one thread: the mean of a few runs.
double OpenCvHalvingMs() {
    static const double ms = [] {
        cv::setNumThreads(1);
        cv::Mat image(kImageHeight, kImageWidth, CV_8UC4);
        cv::randu(image, 0, 255);
        cv::Mat half;
        cv::resize(image, half, cv::Size(kImageWidth / 2, kImageHeight / 2), 0, 0, cv::INTER_NEAREST);
        constexpr int kRuns = 30;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRuns; ++i)
            cv::resize(image, half, cv::Size(kImageWidth / 2, kImageHeight / 2), 0, 0, cv::INTER_NEAREST);
        return Milliseconds(std::chrono::steady_clock::now() - start) / kRuns;
    }();
    return ms;
}

// One paint at a zoom; afterEdit: one pixel of the image changes before each, as an operation's
// writes would, so the stretch is computed again every time.
void Paint(benchmark::State& state, INT zoom, bool afterEdit) {
    Program& p = TheProgram();
    App.ZoomMode = zoom;
    p.FullPaint();
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        if (afterEdit) SetPixel(App.WorkSurface, 0, 0, static_cast<COLORREF>(state.iterations() & 0xFF));
        auto start = std::chrono::steady_clock::now();
        p.FullPaint();
        spent += std::chrono::steady_clock::now() - start;
    }
    if (zoom == 2) {
        double opencv = OpenCvHalvingMs();
        state.counters["opencv_ms"] = opencv;
        state.counters["ratio"] = Milliseconds(spent) / static_cast<double>(state.iterations()) / opencv;
    }
}

void Tick(benchmark::State& state, INT zoom) {
    Program& p = TheProgram();
    App.ZoomMode = zoom;
    p.FullPaint();
    for (auto _ : state) p.Tick();
}

// Back and forth a notch at a time, from the middle; where the image fits nothing scrolls.
void WheelStep(benchmark::State& state, INT mode) {
    Program& p = TheProgram();
    p.View(mode, 0.5, 0.5);
    bool down = true;
    for (auto _ : state) {
        p.Wheel(down);
        down = !down;
    }
    state.counters["scrolls"] = App.ScrollY > 0 ? 1 : 0;
}

void TickScrolled(benchmark::State& state, INT mode, double across, double down) {
    Program& p = TheProgram();
    p.View(mode, across, down);
    for (auto _ : state) p.Tick();
}

// The part of the image a shrunk level shows, from the scroll position on.
cv::Rect ShownPart(int divisor) {
    RECT canvas = CanvasRect(TheProgram().window);
    int width = std::min<int>(canvas.right, kImageWidth / divisor - App.ScrollX);
    int height = std::min<int>(canvas.bottom - App.ToolbarOffset + App.ScrollY, kImageHeight / divisor) - App.ScrollY;
    return cv::Rect(App.ScrollX * divisor, App.ScrollY * divisor, width * divisor, height * divisor);
}

double OpenCvAreaMs(int divisor, const cv::Rect& part) {
    cv::setNumThreads(1);
    cv::Mat image(kImageHeight, kImageWidth, CV_8UC4);
    cv::randu(image, 0, 255);
    cv::Mat shown = image(part), small;
    cv::Size size(part.width / divisor, part.height / divisor);
    cv::resize(shown, small, size, 0, 0, cv::INTER_AREA);
    constexpr int kRuns = 20;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) cv::resize(shown, small, size, 0, 0, cv::INTER_AREA);
    return Milliseconds(std::chrono::steady_clock::now() - start) / kRuns;
}

// The first paint of a shrunk level after an edit: one pixel changes before each.
void ShrunkAfterEdit(benchmark::State& state, INT mode, double across, double down) {
    Program& p = TheProgram();
    p.View(mode, across, down);
    int divisor = ZoomLevelOf(mode).divisor;
    double opencv = OpenCvAreaMs(divisor, ShownPart(divisor));
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        SetPixel(App.WorkSurface, 0, 0, static_cast<COLORREF>(state.iterations() & 0xFF));
        auto start = std::chrono::steady_clock::now();
        p.FullPaint();
        spent += std::chrono::steady_clock::now() - start;
    }
    state.counters["opencv_ms"] = opencv;
    state.counters["ratio"] = Milliseconds(spent) / static_cast<double>(state.iterations()) / opencv;
}

void OpenCvResizeNearest(benchmark::State& state) {
    cv::setNumThreads(1);
    cv::Mat image(kImageHeight, kImageWidth, CV_8UC4);
    cv::randu(image, 0, 255);
    cv::Mat half;
    for (auto _ : state) {
        cv::resize(image, half, cv::Size(kImageWidth / 2, kImageHeight / 2), 0, 0, cv::INTER_NEAREST);
        benchmark::DoNotOptimize(half.data);
    }
}

}  // namespace

BENCHMARK_CAPTURE(Paint, At100AfterEdit, 0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paint, At200AfterEdit, 1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paint, At50AfterEdit, 2, true)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCvResizeNearest)->Name("Paint/At50Peer/opencv_resize_nearest")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paint, At100Repeated, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paint, At200Repeated, 1, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paint, At50Repeated, 2, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Tick, At100, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Tick, At200, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Tick, At50, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(WheelStep, At12, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WheelStep, At25, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WheelStep, At50, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WheelStep, At100, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WheelStep, At200, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WheelStep, At400, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WheelStep, At800, 6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickScrolled, At12, 3, 0.0, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickScrolled, At25, 4, 0.0, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickScrolled, At50Middle, 2, 0.5, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickScrolled, At50FarCorner, 2, 1.0, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickScrolled, At100Middle, 0, 0.5, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickScrolled, At100FarCorner, 0, 1.0, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickScrolled, At200Middle, 1, 0.5, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickScrolled, At400Middle, 5, 0.5, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickScrolled, At800Middle, 6, 0.5, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickScrolled, At800FarCorner, 6, 1.0, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShrunkAfterEdit, At12, 3, 0.0, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShrunkAfterEdit, At25, 4, 0.0, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShrunkAfterEdit, At50, 2, 0.0, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShrunkAfterEdit, At50Middle, 2, 0.5, 0.5)->Unit(benchmark::kMillisecond);
