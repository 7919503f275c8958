// Scenario fixture for the program itself: a fresh AppState and module per test, the main window
// started as the entry starts it, and small files for the program to open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "program/app_state.h"
#include "tests/support/headless_test.h"

namespace support {

// A top-down list of 0x00BBGGRR colours, width * height of them.
struct TestImage {
    int width;
    int height;
    std::vector<win32::COLORREF> pixels;
    win32::COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Writes a 24-bit bottom-up BMP file of the image; returns its bytes too.
std::vector<std::uint8_t> WriteBmp24(const std::string& path, const TestImage& image);
// An 8-bit palette BMP of the image (at most 256 distinct colours).
std::vector<std::uint8_t> WriteBmp8(const std::string& path, const TestImage& image);
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

class ProgramTest : public HeadlessTest {
protected:
    void SetUp() override;

    // Back to a process that has not started: a fresh core, AppState and module; the back end
    // keeps its script and records.
    void Restart();
    // Starts the main window as the entry does, without its loop.
    win32::HWND StartWindow();
    // Runs the whole program through its entry; the steps queued with Step run while it waits.
    int RunProgram(std::string commandLine = "");
    void Step(std::function<void()> step) { backend().Then(std::move(step)); }
    win32::HWND MainWindow() const;

    // A click on the main toolbar's button at a position (separators count), at its centre.
    void ClickToolbarButton(int position);
    // Opens a file through the open dialog, as a user would.
    void OpenThroughDialog(win32::HWND window, const std::string& path);
    std::string PathInTemp(const std::string& name) const;
    // Puts the busy cursor the build draws into the working directory, where the program looks.
    void PlaceBusyCursorFile() const;
    // The image as WorkSurface holds it, top-down.
    TestImage ImageShown() const;
    std::vector<std::string> StatusTexts();

    win32::HINSTANCE instance_ = nullptr;
    bool splashShown_ = false;  // what SplashShown starts as, after SetUp and Restart
};

// The splash of the first paint belongs to the canvas; these tests run a window that has shown it.
class QuietProgramTest : public ProgramTest {
protected:
    void SetUp() override {
        splashShown_ = true;
        ProgramTest::SetUp();
    }
};

TestImage SolidImage(int width, int height, win32::COLORREF color);

}  // namespace support
