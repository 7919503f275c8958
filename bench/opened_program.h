// The program started as its entry starts it on the headless back end, with a 4000 x 3000 image of
// noise opened through the file dialog; one for all the benchmarks that run commands on it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shell.h"
#include "bench/noise_bmp.h"
#include "history/edit_history.h"
#include "platform/headless/headless_backend.h"
#include "program/app_state.h"
#include "program/commands.h"
#include "tests/support/core_inspection.h"
#include "tests/support/program_start.h"

inline constexpr int kWidth = 4000;
inline constexpr int kHeight = 3000;
// The edit history bounded to three whole-image steps: a long session's steady state, where each
// new step reuses the memory of the oldest one it drops. What a step costs while the history still
// grows into new memory is History/InvertGrowing's figure.
inline constexpr std::size_t kHistoryBound = 3 * (std::size_t{kWidth} * kHeight * 4 + sizeof(HistoryStep));

struct Program {
    std::string folder;
    std::unique_ptr<win32::headless::HeadlessBackend> backend = std::make_unique<win32::headless::HeadlessBackend>();
    win32::HWND window = nullptr;

    Program() {
        using namespace win32;
        char pattern[] = "/tmp/lumatrove-bench-XXXXXX";
        folder = mkdtemp(pattern);
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
        window = support::StartProgram(*backend);
        WriteNoiseBmp(folder + "/image.bmp", kWidth, kHeight, 12345);
        WriteNoiseBmp(folder + "/layer.bmp", kWidth, kHeight, 54321);
        std::fclose(std::fopen((folder + "/saved.bmp").c_str(), "wb"));  // so every save asks to replace it
        backend->AnswerFileDialog(folder + "/image.bmp");
        DispatchCommand(window, ID_FILE_OPEN);
        App.History.limitBytes = kHistoryBound;
        backend->ClearRecords();
        backend->KeepTexts(false);
    }
    ~Program() {
        win32::core::SetBackend(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

inline Program& TheProgram() {
    static Program program;
    return program;
}

// Nothing of the image or the peer's pixels in the caches, as when a user gives a command seconds
// after the last one.
inline void EmptyCaches() {
    static std::vector<char> scratch(std::size_t{96} << 20);
    for (std::size_t i = 0; i < scratch.size(); i += 64) ++scratch[i];
}

// The repaint the last command asked for, and any message due.
inline void DispatchWhatIsQueued() {
    win32::MSG msg;
    for (int i = 0; i < 1000 && win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE); ++i)
        win32::DispatchMessageA(&msg);
}

// What the program's loop does between two commands: the queued messages, then, the queue empty,
// the copy for the next step. Untimed, so that a dialog's loop does not paint the previous
// command's result.
inline void HandleWhatIsDue() {
    DispatchWhatIsQueued();
    while (PrepareNextHistoryStep()) {}
    TheProgram().backend->ClearRecords();
}
