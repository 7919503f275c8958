// The benchmarks' entry. LUMATROVE_HUGE_PAGES=off refuses transparent huge pages to the whole
// process before anything is allocated, as a long-running desktop with fragmented memory gets none.
#include <sys/prctl.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* setting = std::getenv("LUMATROVE_HUGE_PAGES");
    const bool refused = setting && std::strcmp(setting, "off") == 0;
    if (refused && prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
        std::perror("prctl(PR_SET_THP_DISABLE)");
        return 1;
    }
    benchmark::AddCustomContext("transparent huge pages", refused ? "refused to the process" : "as the system offers");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
