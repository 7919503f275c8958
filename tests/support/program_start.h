// The program as tests and benchmarks start it, without the entry's loop: from a fresh AppState,
// then through the entry's own StartMainWindow.
#pragma once

#include "platform/win32.h"

namespace win32::core {
class Backend;
}

namespace support {

// A program that has not started: a fresh AppState and a new module of the program's resources.
// With splashShown the first paint leaves out the about box, which would wait for an answer.
win32::HINSTANCE FreshProgram(bool splashShown);
// The main window, shown, of a program started as a process starts it on the back end: from a core
// that holds nothing yet, whatever ran before in this process, and with the splash already shown.
win32::HWND StartProgram(win32::core::Backend& backend);
// Sizes a top-level window so that its client area is width x height.
void SetClientSize(win32::HWND window, int width, int height);

}  // namespace support
