// The program's command and OpenCV's closest equivalent, timed by turns inside one benchmark so
// that both meet the same machine; the medians and their ratio are reported as counters.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace side_by_side {

// The peer of a save: cv::imwrite, then the fsync that the program's save does too.
inline bool WriteAndSync(const std::string& path, const cv::Mat& image) {
    if (!cv::imwrite(path, image)) return false;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    return synced;
}

inline double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Each step returns false when it failed; the benchmark then stops with an error.
template <class Program, class Peer>
void Run(benchmark::State& state, Program program, Peer peer) {
    cv::setNumThreads(1);
    std::vector<double> ours, theirs;
    auto timed = [](auto& step, std::vector<double>& into) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = step();
        into.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        return ok;
    };
    for (auto _ : state) {
        if (!timed(program, ours) || !timed(peer, theirs)) {
            state.SkipWithError("a step failed");
            break;
        }
    }
    if (ours.empty()) return;
    state.counters["program_ms"] = Median(ours);
    state.counters["opencv_ms"] = Median(theirs);
    state.counters["ratio"] = Median(ours) / Median(theirs);
}

}  // namespace side_by_side

#define SIDE_BY_SIDE(function) BENCHMARK(function)->Unit(benchmark::kMillisecond)->UseRealTime()
