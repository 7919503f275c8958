// The edit history on a 4000 x 3000 image through the headless back end, the whole image selected:
// undo and redo of a whole-image step beside a memcpy of its pixels (by turns in every iteration),
// and what keeping the step adds to a command. The counters are medians and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/main_window.h"
#include "app/shell.h"
#include "history/edit_history.h"
#include "platform/core/backend.h"
#include "platform/headless/headless_backend.h"
#include "resources/resource_script.h"

using namespace win32;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr std::size_t kStepBytes = std::size_t{kWidth} * kHeight * 4;

struct Program {
    headless::HeadlessBackend backend;
    HWND window = nullptr;

    Program() {
        std::string folder = (std::filesystem::temp_directory_path() / "lumatrove-bench-XXXXXX").string();
        if (mkdtemp(folder.data())) setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        core::SetBackend(&backend);
        App = AppState{};
        App.Instance = CreateModuleInstance(&kResourceScript);
        App.SplashShown = 1;
        RegisterMainWindowClass(App.Instance);
        window = CreateMainWindow(App.Instance);
        ShowWindow(window, SW_SHOWNORMAL);
        HDC screen = GetDC(nullptr);
        App.ImageBitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        SelectObject(App.WorkSurface, App.ImageBitmap);
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y)
                SetPixel(App.WorkSurface, x, y, static_cast<COLORREF>((x * 7919 + y * 104729) & 0xFFFFFF));
        App.ImageWidth = kWidth;
        App.ImageHeight = kHeight;
        App.ImageLoaded = 1;
        App.EndX = kWidth;
        App.EndY = kHeight;
        ClearHistory(window);
        // Three whole steps: a long run reaches the bound, and each new step then drops the oldest.
        App.History.limitBytes = 3 * (kStepBytes + sizeof(HistoryStep));
    }
};

Program& TheProgram() {
    static Program program;
    return program;
}

// What the loop does between commands: the repaint asked for, and whatever else is due.
void HandleWhatIsDue() {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageA(&msg);
    TheProgram().backend.ClearRecords();
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double MillisecondsOf(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    HandleWhatIsDue();
    return ms;
}

// ours and theirs by turns, with an untimed step after ours; the benchmark's own time is ours.
void ByTurns(benchmark::State& state, const char* theirsName, const std::function<void()>& ours,
             const std::function<void()>& after, const std::function<void()>& theirs) {
    std::vector<double> a, b;
    HandleWhatIsDue();
    for (auto _ : state) {
        a.push_back(MillisecondsOf(ours));
        after();
        HandleWhatIsDue();
        b.push_back(MillisecondsOf(theirs));
        state.SetIterationTime(a.back() / 1000);
    }
    state.counters[std::string(theirsName) + "_ms"] = Median(b);
    state.counters["ratio"] = Median(a) / Median(b);
}

// Undo or redo of a whole-image inversion, beside one memcpy of the step's pixels.
void UndoRedo(benchmark::State& state, WORD command) {
    Program& p = TheProgram();
    DispatchCommand(p.window, ID_IMAGE_INVERT);
    if (command == ID_EDIT_REDO) DispatchCommand(p.window, ID_EDIT_UNDO);
    static std::vector<std::uint32_t> from(kStepBytes / 4, 1), to(kStepBytes / 4, 2);
    const WORD back = command == ID_EDIT_UNDO ? ID_EDIT_REDO : ID_EDIT_UNDO;
    ByTurns(
        state, "memcpy", [&] { DispatchCommand(p.window, command); }, [&] { DispatchCommand(p.window, back); },
        [&] { std::memcpy(to.data(), from.data(), kStepBytes); });
    ClearHistory(p.window);
}
void Undo(benchmark::State& s) { UndoRedo(s, ID_EDIT_UNDO); }
void Redo(benchmark::State& s) { UndoRedo(s, ID_EDIT_REDO); }

// A whole-image command with its step kept, once the history has reached its bound (each step
// then drops the oldest, whose memory the new one reuses), beside the same command whose step is
// over the bound and so not kept, timed before.
void KeptStep(benchmark::State& state, WORD command) {
    Program& p = TheProgram();
    const std::size_t bound = App.History.limitBytes;
    App.History.limitBytes = 1;
    p.backend.AnswerMessageBox(IDOK);  // the one notice that a step cannot be kept
    DispatchCommand(p.window, command);
    HandleWhatIsDue();
    std::vector<double> without;
    for (int i = 0; i < 15; ++i) without.push_back(MillisecondsOf([&] { DispatchCommand(p.window, command); }));
    App.History.limitBytes = bound;
    for (int i = 0; i < 4; ++i) MillisecondsOf([&] { DispatchCommand(p.window, command); });
    std::vector<double> kept;
    for (auto _ : state) {
        kept.push_back(MillisecondsOf([&] { DispatchCommand(p.window, command); }));
        state.SetIterationTime(kept.back() / 1000);
    }
    state.counters["without_history_ms"] = Median(without);
    state.counters["ratio"] = Median(kept) / Median(without);
    ClearHistory(p.window);
}
// The same while the history grows: every step needs memory of its own, which the loop then
// writes for the first time.
void GrowingStep(benchmark::State& state, WORD command) {
    Program& p = TheProgram();
    for (auto _ : state) {
        ClearHistory(p.window);
        state.SetIterationTime(MillisecondsOf([&] { DispatchCommand(p.window, command); }) / 1000);
    }
    ClearHistory(p.window);
}
void Invert(benchmark::State& s) { KeptStep(s, ID_IMAGE_INVERT); }
void Blur(benchmark::State& s) { KeptStep(s, ID_FILTER_BLUR); }
void Grayscale(benchmark::State& s) { KeptStep(s, ID_IMAGE_GRAYSCALE); }
void InvertGrowing(benchmark::State& s) { GrowingStep(s, ID_IMAGE_INVERT); }

}  // namespace

#define LUMATROVE_HISTORY(f) \
    BENCHMARK(f)->Name("History/" #f)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond)
LUMATROVE_HISTORY(Undo);
LUMATROVE_HISTORY(Redo);
LUMATROVE_HISTORY(Invert);
LUMATROVE_HISTORY(Blur);
LUMATROVE_HISTORY(Grayscale);
LUMATROVE_HISTORY(InvertGrowing);
