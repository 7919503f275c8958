/*
 * Measures what happens to a shared settings store when several processes write to it at once.
 * RunAll forks the children, holds them at one pipe until the last is forked, runs the given work
 * in each and sums the Reports they send through a second pipe. Write and Steps are the two kinds
 * of work; the public functions wrap them and count the writes of a child that sent no report as
 * failed. RunContention then reads the values back in the parent, which can recompute each name
 * and its data from the numbers alone.
 */
#include "tests/support/contention.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/win32.h"
#include "storage/recent_files.h"
#include "storage/settings_store.h"
#include "tests/support/core_inspection.h"

using namespace win32;

namespace support {

namespace {

constexpr const char* kKey = "Software\\Contention";

std::string NameOf(int writer, int value) {
    char name[32];
    std::snprintf(name, sizeof name, "w%d-%d", writer, value);
    return name;
}

// The value's name, then filler up to bytes.
std::string DataOf(const std::string& name, std::size_t bytes) { return name + std::string(bytes > name.size() ? bytes - name.size() : 0, '.'); }

// Crosses the pipe as raw bytes, so it must stay trivially copyable, without pointers or strings.
// It must also stay within PIPE_BUF, or the reports of several children could interleave.
struct Report {
    int failed = 0;
    long long longestMicroseconds = 0;
};

using Clock = std::chrono::steady_clock;

long long MicrosecondsSince(Clock::time_point started) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
}

Report Write(int writer, int valuesEach, std::size_t valueBytes) {
    Report report;
    // After fork the child's memory still holds the parent's core state, so it is reset before the
    // first registry call.
    core::ResetCoreState();
    HKEY key = nullptr;
    for (int n = 0; n < valuesEach; ++n) {
        const std::string name = NameOf(writer, n), data = DataOf(name, valueBytes);
        const Clock::time_point started = Clock::now();
        // The key is opened inside the timed part, so the first write's time includes creating it.
        // While key is null, each pass tries again, and a failed open counts as one failed write.
        LONG status = key ? ERROR_SUCCESS
                          : RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (status == ERROR_SUCCESS)
            status = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                                    static_cast<DWORD>(data.size()));
        report.longestMicroseconds = std::max(report.longestMicroseconds, MicrosecondsSince(started));
        if (status != ERROR_SUCCESS) ++report.failed;
    }
    return report;
}

Report Steps(int instance, int steps) {
    Report report;
    core::ResetCoreState();
    OpenSettingsRoot(kSettingsRoot);
    // The path depends on the instance alone: instance 2 pushes /images/w2-0.bmp at every step.
    const std::string path = "/images/" + NameOf(instance, 0) + ".bmp";
    for (int n = 0; n < steps; ++n) {
        const Clock::time_point started = Clock::now();
        PushRecentFile(path.c_str());
        // The value alternates, 200 on even steps and 50 on odd ones, so an instance never stores
        // the same number twice running. The push above is timed but adds nothing to failed.
        report.failed += WriteSettingInt("Settings", "TimerSpeed", n % 2 ? 50 : 200) ? 0 : 1;
        report.failed += WriteSettingInt("Settings", "check", n % 2) ? 0 : 1;
        report.longestMicroseconds = std::max(report.longestMicroseconds, MicrosecondsSince(started));
    }
    return report;
}

// Runs work(child) in each of children processes started at once; the reports' failures summed
// and longest time, and the children that sent none.
ContentionFigures RunAll(const std::string& folder, int children, const std::function<Report(int)>& work, int* silent) {
    // Set before the forks so that the children inherit it. It stays set in the parent, where
    // RunContention reads the same store afterwards.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ContentionFigures figures;
    *silent = children;
    int start[2], reports[2];
    if (pipe(start) != 0) return figures;
    if (pipe(reports) != 0) {
        close(start[0]);
        close(start[1]);
        return figures;
    }
    std::vector<pid_t> pids;
    for (int child = 0; child < children; ++child) {
        pid_t pid = fork();
        if (pid == 0) {
            // A read reports end of file only once every write end is closed. If the child kept
            // its own copy, it would wait for itself forever.
            close(start[1]);
            close(reports[0]);
            char go;
            if (read(start[0], &go, 1) != 0) _exit(1);  // the pipe closes: all start at once
            Report report = work(child);
            // _exit skips the exit handlers and stdio buffers copied from the parent, which would
            // otherwise run or be flushed once more in each child.
            _exit(write(reports[1], &report, sizeof report) == sizeof report ? 0 : 1);
        }
        // A child that could not be forked sends no report, so it remains counted in silent.
        if (pid > 0) pids.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    // Without this the loop below would never see end of file, even after the last child has
    // exited.
    close(reports[1]);
    Report report;
    while (read(reports[0], &report, sizeof report) == sizeof report) {
        --*silent;
        figures.writesFailed += report.failed;
        figures.longestWrite = std::max(figures.longestWrite, std::chrono::microseconds(report.longestMicroseconds));
    }
    close(reports[0]);
    // Waits only after the pipe is drained, so no child can be blocked on a full pipe while the
    // parent waits for it.
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
    return figures;
}

}  // namespace

ContentionFigures RunProgramSteps(const std::string& folder, int instances, int steps) {
    int silent = 0;
    ContentionFigures figures = RunAll(folder, instances, [&](int instance) { return Steps(instance, steps); }, &silent);
    figures.writesTried = instances * steps * 2;
    // Each step stores two settings: with 10 steps, a silent child adds 20 failures.
    figures.writesFailed += silent * steps * 2;
    return figures;
}

ContentionFigures RunContention(const std::string& folder, int writers, int valuesEach, std::size_t valueBytes) {
    int silent = 0;
    ContentionFigures figures =
        RunAll(folder, writers, [&](int writer) { return Write(writer, valuesEach, valueBytes); }, &silent);
    figures.writesTried = writers * valuesEach;
    figures.writesFailed += silent * valuesEach;

    core::ResetCoreState();
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key);
    for (int writer = 0; writer < writers; ++writer)
        for (int n = 0; n < valuesEach; ++n) {
            const std::string name = NameOf(writer, n);
            // Room for exactly what DataOf yields, which is the whole name even when valueBytes is
            // shorter. A longer stored value does not fit, so the query fails and it counts as
            // missing.
            std::string data(std::max<std::size_t>(valueBytes, name.size()), '\0');
            DWORD size = static_cast<DWORD>(data.size());
            if (!key || RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS ||
                data.substr(0, size) != DataOf(name, valueBytes))
                ++figures.valuesMissing;
        }
    RegCloseKey(key);
    return figures;
}

}  // namespace support
