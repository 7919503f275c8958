// The desktop back end as the process entry sees it; this header names nothing of Qt.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace win32::qt {

// Starts the desktop, runs `program` with it as the back end and returns its exit code. The
// arguments are those the desktop left after taking its own options. Without a display it says so
// in one line and returns 2.
int RunDesktop(int argc, char** argv, const std::function<int(const std::vector<std::string>& arguments)>& program);

}  // namespace win32::qt
