/*
 * Measures how the registry copes with several processes writing to one key at once. The parent
 * forks the writers, holds them at a pipe until all exist, and then lets them go together. Each
 * writer sends its failures and its slowest write back through a second pipe. Once all have ended,
 * the parent reads every value back and counts those absent or altered.
 */
#include "tests/harness/contention.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/core/registry/internal.h"
#include "platform/win32.h"

using namespace win32;

namespace harness {

namespace {

constexpr const char* kKey = "Software\\Contention";

// A value's name is also its data, so the read-back can work out what to expect: writer 2, value 7
// gives "w2-7". Two ints need at most 24 characters, which fits the buffer.
std::string NameOf(int writer, int value) {
    char name[32];
    std::snprintf(name, sizeof name, "w%d-%d", writer, value);
    return name;
}

// Crosses the pipe as raw bytes between forked copies of one program, so it must stay trivially
// copyable: no strings or pointers.
struct Report {
    int failed = 0;
    long long longestMicroseconds = 0;
};

Report Write(int writer, int valuesEach) {
    Report report;
    core::registry::Reset();
    HKEY key = nullptr;
    for (int n = 0; n < valuesEach; ++n) {
        const std::string name = NameOf(writer, n);
        const auto started = std::chrono::steady_clock::now();
        // The key is created inside the timed part, so the first write's time includes it. While
        // key stays null, each pass tries again and counts as a failed write.
        LONG status = key ? ERROR_SUCCESS
                          : RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (status == ERROR_SUCCESS)
            status = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(name.data()),
                                    static_cast<DWORD>(name.size()));
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        report.longestMicroseconds = std::max<long long>(report.longestMicroseconds, took.count());
        if (status != ERROR_SUCCESS) ++report.failed;
    }
    return report;
}

}  // namespace

ContentionFigures RunContention(const std::string& folder, int writers, int valuesEach) {
    // Set before the fork, so the writers and the parent's read-back use the same folder; it stays
    // set in the calling process.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ContentionFigures figures;
    int start[2], reports[2];
    if (pipe(start) != 0) return figures;
    if (pipe(reports) != 0) {
        close(start[0]);
        close(start[1]);
        return figures;
    }
    std::vector<pid_t> children;
    for (int writer = 0; writer < writers; ++writer) {
        pid_t pid = fork();
        if (pid == 0) {
            // Each child must drop its own copy of the write end, or the read below would never
            // see the pipe close.
            close(start[1]);
            close(reports[0]);
            char go;
            if (read(start[0], &go, 1) != 0) _exit(1);  // the pipe closes: all start at once
            Report report = Write(writer, valuesEach);
            _exit(write(reports[1], &report, sizeof report) == sizeof report ? 0 : 1);
        }
        if (pid > 0) children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    // Without this the parent would hold a write end itself, and the loop below would never reach
    // end of file.
    close(reports[1]);
    figures.writesTried = writers * valuesEach;
    Report report;
    int reported = 0;
    while (read(reports[0], &report, sizeof report) == sizeof report) {
        ++reported;
        figures.writesFailed += report.failed;
        figures.longestWrite = std::max(figures.longestWrite, std::chrono::microseconds(report.longestMicroseconds));
    }
    close(reports[0]);
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    // A writer that was never forked, or died before reporting, counts as having failed all its
    // writes: with 4 writers of 50 values and 3 reports, 50 are added.
    figures.writesFailed += (writers - reported) * valuesEach;

    core::registry::Reset();
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key);
    for (int writer = 0; writer < writers; ++writer)
        for (int n = 0; n < valuesEach; ++n) {
            const std::string name = NameOf(writer, n);
            char data[64];
            DWORD size = sizeof data;
            if (!key || RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
                std::string(data, size) != name)
                ++figures.valuesMissing;
        }
    RegCloseKey(key);
    return figures;
}

}  // namespace harness
