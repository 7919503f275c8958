// Instances writing settings at the same time: child processes, started together, each write
// their own values back to back into one settings store. Used by the tests with a few writers and
// by the robustness tool with many.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace support {

struct ContentionFigures {
    int writesTried = 0;
    int writesFailed = 0;   // calls that returned an error
    int valuesMissing = 0;  // values not in the store at the end, failed writes included
    std::chrono::microseconds longestWrite{0};
};

// Runs writers processes of valuesEach writes each of values of valueBytes bytes (a larger store
// takes longer to rewrite), with the store in folder (as XDG_CONFIG_HOME). Meant for a process
// with no windows: it forks.
ContentionFigures RunContention(const std::string& folder, int writers, int valuesEach, std::size_t valueBytes);

// The same with the program's own steps: each instance opens a file (the recent list moves on, four
// writes) and stores both settings as the settings dialog's OK does, steps times. writesTried and
// writesFailed count the settings; longestWrite is the longest step.
ContentionFigures RunProgramSteps(const std::string& folder, int instances, int steps);

}  // namespace support
