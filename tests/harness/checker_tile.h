// The checker tile for modules that do not carry it yet, so the canvas can be painted whole.
#pragma once

#include "platform/win32.h"

namespace harness {

// The instance itself when its module has bitmap 126, else a module with the program's
// resources and a 32 x 32, 4-bit tile of white and light grey 16 x 16 squares.
win32::HINSTANCE WithCheckerTile(win32::HINSTANCE instance);

}  // namespace harness
