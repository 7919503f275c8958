// The operations of the menus by name, as the batch mode takes them: "greyscale,blur",
// "brightness=40", "balance=10:-5:0", "layer=over.bmp".
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

// What an operation's dialog asks for before it runs.
enum class OperationValues { None, Offset, ThreeOffsets, LayerFile };

struct OperationName {
    const char* name;
    win32::WORD command;
    OperationValues values;
    const char* what;  // for --help
};

// One operation of a list, with the values its dialog is given.
struct OperationStep {
    const OperationName* operation = nullptr;
    int offsets[3] = {};
    std::string layerPath;
};

const std::vector<OperationName>& OperationNames();

// The steps of a comma-separated list, in order; false with *error saying which item is wrong and
// why.
bool ParseOperations(const std::string& list, std::vector<OperationStep>* steps, std::string* error);
