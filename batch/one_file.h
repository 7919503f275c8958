// One file through the program: opened as the desktop opens a file named on its command line,
// each operation run as its menu command with its dialog answered, and the result saved.
#pragma once

#include <string>
#include <vector>

#include "batch/operations.h"

// Runs in a process of its own, which it leaves with the program's state used up. Empty on
// success, else why the file failed.
std::string ProcessOneFile(const std::string& input, const std::vector<OperationStep>& steps, const std::string& output);
