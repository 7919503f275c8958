// The process entry: the batch mode when the command line asks for it, which needs no display;
// otherwise the desktop back end runs the program's entry with the file named on the command
// line, made absolute so that it names the same file wherever the program runs.
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "batch/batch_mode.h"
#include "platform/qt/qt_desktop.h"
#include "resources/resource_script.h"

int main(int argc, char** argv) {
    if (IsBatchCommandLine(argc, argv)) return RunBatch(argc, argv);
    return win32::qt::RunDesktop(argc, argv, [](const std::vector<std::string>& arguments) {
        std::string file;
        if (!arguments.empty()) {
            std::error_code ignored;
            std::filesystem::path absolute = std::filesystem::absolute(arguments.front(), ignored);
            file = absolute.empty() ? arguments.front() : absolute.string();
        }
        win32::HINSTANCE instance = win32::CreateModuleInstance(&kResourceScript);
        return WinMain(instance, nullptr, file.data(), win32::SW_SHOWNORMAL);
    });
}
