// The blur of a 4000 x 3000 image, run as the user runs it, on the Qt desktop and on the headless
// back end in the same process, by turns: what the desktop adds to a long operation (its progress
// texts, the status bar's repaints, the busy cursor). Run under a display, e.g. xvfb-run -a.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/shell.h"
#include "bench/noise_bmp.h"
#include "platform/headless/headless_backend.h"
#include "platform/qt/qt_desktop.h"
#include "program/app_state.h"
#include "program/commands.h"
#include "storage/bitmap_files.h"
#include "tests/support/core_inspection.h"
#include "tests/support/program_start.h"

using namespace win32;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kBlursPerTurn = 5;

struct Setting {
    std::string folder;
    std::string image;
};

const Setting& TheSetting() {
    static const Setting setting = [] {
        char pattern[] = "/tmp/lumatrove-desktop-bench-XXXXXX";
        Setting s{mkdtemp(pattern), {}};
        setenv("XDG_CONFIG_HOME", (s.folder + "/.config").c_str(), 1);
        s.image = s.folder + "/image.bmp";
        WriteNoiseBmp(s.image, kWidth, kHeight, 12345);
        return s;
    }();
    return setting;
}

// What the program's loop does between two commands: what is due and, on the desktop, what it
// shows; then a pause as a user would take, the same on both, so that both start as cold.
void Settle(core::Backend& backend, bool desktop) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    MSG msg;
    do {
        for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageA(&msg);
        if (desktop)
            backend.WaitForEvents(backend.NowMs() + 10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
}

// The main window with the image open in a 1920 x 1080 client area, then blurs of the whole image;
// the median blur in seconds.
double MedianBlur(core::Backend& backend, bool desktop) {
    HWND window = support::StartProgram(backend);
    support::SetClientSize(window, 1920, 1080);
    OpenNamedImageFile(window, TheSetting().image.c_str());
    App.StartX = App.StartY = 0;
    App.EndX = kWidth;
    App.EndY = kHeight;
    Settle(backend, desktop);
    std::vector<double> seconds;
    for (int i = 0; i < kBlursPerTurn; ++i) {
        auto start = std::chrono::steady_clock::now();
        DispatchCommand(window, ID_FILTER_BLUR);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        Settle(backend, desktop);
    }
    App.Modified = 0;
    DestroyWindow(window);
    Settle(backend, desktop);
    core::ResetCoreState();
    std::nth_element(seconds.begin(), seconds.begin() + kBlursPerTurn / 2, seconds.end());
    return seconds[kBlursPerTurn / 2];
}

core::Backend* g_desktop = nullptr;

void BlurOnTheDesktop(benchmark::State& state) {
    double desktop = 0, headless = 0;
    for (auto _ : state) {
        headless::HeadlessBackend quiet;
        headless += MedianBlur(quiet, false);
        double turn = MedianBlur(*g_desktop, true);
        desktop += turn;
        state.SetIterationTime(turn);
    }
    state.counters["headless_ms"] = headless / static_cast<double>(state.iterations()) * 1000;
    state.counters["ratio"] = desktop / headless;
}
BENCHMARK(BlurOnTheDesktop)->Name("Desktop/Blur")->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return qt::RunDesktop(argc, argv, [&](const std::vector<std::string>&) {
        g_desktop = core::GetBackend();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(TheSetting().folder, ignored);
        return 0;
    });
}
