// The robustness figures at full length: saves and settings writes of about 1 MB killed at random
// moments (hundreds of kills each), up to 32 instances writing settings at once, and the peak
// memory of opening a tiny file that declares the largest image. `make robustness`; the tests run
// the same loops with a few kills and writers.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/win32.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/contention.h"
#include "tests/support/kill_loop.h"

namespace {

constexpr int kValuesEach = 200;
constexpr int kProgramSteps = 50;

std::string NewFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumatrove-robustness-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// The peak resident memory, in KiB, of a child that loads path once; -1 when it failed.
long PeakOfLoading(const std::string& path) {
    pid_t pid = fork();
    if (pid == 0) {
        win32::HANDLE bitmap = win32::LoadImageA(nullptr, path.c_str(), win32::IMAGE_BITMAP, 0, 0, win32::LR_LOADFROMFILE);
        _exit(bitmap ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 300;
    // First, while this process is small: a child starts with what its parent holds.
    const std::string scratch = NewFolder();
    const std::string huge = scratch + "/huge.bmp", small = scratch + "/small.bmp";
    bmp_bytes::WriteFile(huge, bmp_bytes::LargestImageInRle());
    bmp_bytes::WriteFile(small, bmp_bytes::File(bmp_bytes::Info({}), {0, 0, 0, 0}));
    const long baseline = PeakOfLoading(small), peak = PeakOfLoading(huge);
    std::printf("peak memory      opening a 1 x 1 file %ld KiB; the %zu-byte file of 8192 x 16384 %ld KiB "
                "(the pixel store alone is %d KiB)\n",
                baseline, bmp_bytes::LargestImageInRle().size(), peak, 8192 * 16384 * 4 / 1024);
    std::filesystem::remove_all(scratch);
    int failures = 0;
    for (auto [writer, name] : {std::pair{support::Writer::ImageSave, "image saves"},
                                std::pair{support::Writer::LongNamedImageSave, "long-named saves"},
                                std::pair{support::Writer::SettingsWrite, "settings writes"}}) {
        const std::string folder = NewFolder();
        support::KillLoopFigures f = support::RunKillLoop(writer, folder, kills, 1, std::size_t{1} << 20);
        std::printf("%-16s kills tried %d, torn targets %d, leftovers after a kill at most %zu, after the last write %zu\n",
                    name, f.killsTried, f.tornTargets, f.mostLeftovers, f.leftoversAtEnd);
        failures += f.tornTargets != 0 || f.mostLeftovers > 1 || f.leftoversAtEnd != 0;
        std::filesystem::remove_all(folder);
    }
    for (int writers : {8, 16, 32}) {
        const std::string folder = NewFolder();
        support::ContentionFigures f = support::RunContention(folder, writers, kValuesEach, 0);
        std::printf("%2d instances writing %d settings each back to back: writes tried %d, failed %d, values lost %d, "
                    "longest write %.3f s\n",
                    writers, kValuesEach, f.writesTried, f.writesFailed, f.valuesMissing, f.longestWrite.count() / 1e6);
        failures += f.writesFailed != 0 || f.valuesMissing != 0;
        std::filesystem::remove_all(folder);
    }
    {
        const std::string folder = NewFolder();
        support::ContentionFigures f = support::RunProgramSteps(folder, 32, kProgramSteps);
        std::printf("32 instances opening a file and storing both settings %d times each: settings tried %d, failed %d, "
                    "longest step %.3f s\n",
                    kProgramSteps, f.writesTried, f.writesFailed, f.longestWrite.count() / 1e6);
        failures += f.writesFailed != 0;
        std::filesystem::remove_all(folder);
    }
    return failures == 0 && peak > 0 ? 0 : 1;
}
