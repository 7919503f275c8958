// The batch mode's command line.
#pragma once

#include <string>
#include <vector>

#include "batch/operations.h"

struct BatchOptions {
    bool help = false;
    std::vector<OperationStep> steps;
    std::string outputFolder;  // empty with --in-place
    bool inPlace = false;
    int jobs = 0;  // 0: one per core
    std::vector<std::string> files;
};

// False with *error saying what is wrong.
bool ParseBatchCommandLine(const std::vector<std::string>& arguments, BatchOptions* options, std::string* error);
bool NamesBatchMode(const std::vector<std::string>& arguments);
