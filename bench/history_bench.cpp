// The edit history on the benchmarks' opened 4000 x 3000 image, the whole image selected:
// undo and redo of a whole-image step beside a memcpy of its pixels (by turns in every iteration),
// and what keeping the step adds to a command. The counters are medians and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/opened_program.h"
#include "history/edit_history.h"

using namespace win32;

namespace {

constexpr std::size_t kStepBytes = std::size_t{kWidth} * kHeight * 4;

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double Time(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double MillisecondsOf(const std::function<void()>& step) {
    const double ms = Time(step);
    HandleWhatIsDue();
    return ms;
}

// The command timed, then what the loop does before the next, with the copy for the next step
// that the program makes once its queue is empty timed apart.
double CommandThenWait(WORD command, std::vector<double>& copies) {
    Program& p = TheProgram();
    const double ms = Time([&] { DispatchCommand(p.window, command); });
    DispatchWhatIsQueued();
    copies.push_back(Time([] {
        while (PrepareNextHistoryStep()) {}
    }));
    p.backend->ClearRecords();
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
    App.History.limitBytes = kHistoryBound;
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

// A whole-image command with its step kept, once the history has reached its bound (each copy
// for the next step then takes the memory of the oldest), beside the same command whose step is
// over the bound and so not kept, timed before; each starts with caches that hold none of the
// image, as a user's command does. copy_ms: the copy, made while the program waits.
void KeptStep(benchmark::State& state, WORD command) {
    Program& p = TheProgram();
    App.History.limitBytes = 1;
    p.backend->AnswerMessageBox(IDOK);  // the one notice that a step cannot be kept
    DispatchCommand(p.window, command);
    HandleWhatIsDue();
    std::vector<double> without;
    for (int i = 0; i < 15; ++i) {
        EmptyCaches();
        without.push_back(MillisecondsOf([&] { DispatchCommand(p.window, command); }));
    }
    App.History.limitBytes = kHistoryBound;
    for (int i = 0; i < 4; ++i) MillisecondsOf([&] { DispatchCommand(p.window, command); });
    std::vector<double> kept, copies;
    for (auto _ : state) {
        EmptyCaches();
        kept.push_back(CommandThenWait(command, copies));
        state.SetIterationTime(kept.back() / 1000);
    }
    state.counters["without_history_ms"] = Median(without);
    state.counters["ratio"] = Median(kept) / Median(without);
    state.counters["copy_ms"] = Median(copies);
    ClearHistory(p.window);
}
// The same while the history grows: every copy for the next step needs memory of its own.
void GrowingStep(benchmark::State& state, WORD command) {
    Program& p = TheProgram();
    ClearHistory(p.window);
    App.History.limitBytes = kHistoryBound * 8;
    HandleWhatIsDue();
    std::vector<double> copies;
    for (auto _ : state) state.SetIterationTime(CommandThenWait(command, copies) / 1000);
    state.counters["copy_ms"] = Median(copies);
    App.History.limitBytes = kHistoryBound;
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
