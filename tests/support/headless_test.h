// The base of tests that run windows: a fresh folder as home, configuration and working directory,
// a reset core and a headless back end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/win32.h"

namespace support {

using win32::headless::FileDialogRecord;
using win32::headless::HeadlessBackend;
using win32::headless::MessageBoxRecord;
using win32::headless::RepaintRecord;
using win32::headless::StuckError;
using win32::headless::TextRecord;
using win32::headless::TimerRecord;

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    win32::headless::HeadlessBackend& backend() { return *backend_; }
    const std::string& folder() const { return folder_; }

    // Dispatches everything that is due now without waiting: posted messages and input, paints and
    // expired timers. With a table, key messages go through it first, as in the entry's loop. A
    // WM_QUIT stays in the queue for the loop that ends on it.
    void PumpUntilIdle(win32::HACCEL accelerators = nullptr);
    // A pixel of a top-level window's client framebuffer; CLR_INVALID outside it.
    std::uint32_t PixelAt(win32::HWND hwnd, int x, int y);

    // Windows of the class "Logged" (white background, CS_HREDRAW | CS_VREDRAW) record every
    // message in log; onMessage sees each first and may give the result, else DefWindowProcA does.
    struct Message {
        win32::HWND hwnd;
        win32::UINT msg;
        win32::WPARAM wParam;
        win32::LPARAM lParam;
    };
    win32::HWND CreateLoggedWindow(win32::DWORD style = win32::WS_OVERLAPPEDWINDOW | win32::WS_VISIBLE,
                                   win32::HWND parent = nullptr, win32::HMENU menuOrId = nullptr);
    // The messages one window received, in order, optionally only those of a list.
    std::vector<win32::UINT> MessagesOf(win32::HWND hwnd, const std::vector<win32::UINT>& only = {}) const;
    std::vector<Message> log;
    std::function<std::optional<win32::LRESULT>(const Message&)> onMessage;

private:
    static win32::LRESULT LoggedProc(win32::HWND, win32::UINT, win32::WPARAM, win32::LPARAM);
    static HeadlessTest* current_;

    std::unique_ptr<win32::headless::HeadlessBackend> backend_;
    std::string folder_;
    std::string previousDirectory_;
    std::optional<std::string> previousHome_;
    std::optional<std::string> previousConfig_;
};

}  // namespace support
