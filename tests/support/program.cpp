/*
 * Gives tests a program in a known starting state, ways to drive its window, and BMP files for it
 * to open. SetUp and Restart both store the module from FreshProgram in instance_, which
 * StartWindow and RunProgram then start from. Toolbar clicks and dialog answers go through the
 * back end, while ImageShown and StatusTexts read the outcome through handles in the global App,
 * so they need a started program.
 */
#include "tests/support/program.h"

#include <fstream>
#include <iterator>
#include <map>

#include "app/main_window.h"
#include "program/commands.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/core_inspection.h"
#include "tests/support/program_start.h"

using namespace win32;

namespace support {

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) { bmp_bytes::WriteFile(path, bytes); }

std::vector<std::uint8_t> WriteBmp24(const std::string& path, const TestImage& image) {
    std::vector<std::uint8_t> rows;
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            COLORREF c = image.At(x, y);
            // COLORREF keeps blue in its high byte and BMP stores blue first, so 0x00332211
            // becomes the bytes 33 22 11.
            rows.insert(rows.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                     static_cast<std::uint8_t>(c)});
        }
        // BMP rows fill whole groups of four bytes. Earlier rows are already padded, so rounding
        // the total pads just this row: a width of 3 gives 9 bytes, rounded up to 12.
        rows.resize((rows.size() + 3) & ~std::size_t{3});
    }
    auto bytes = bmp_bytes::File(bmp_bytes::Info({.width = image.width, .height = image.height}), rows);
    WriteFileBytes(path, bytes);
    return bytes;
}

std::vector<std::uint8_t> WriteBmp8(const std::string& path, const TestImage& image) {
    std::map<COLORREF, std::uint8_t> index;
    std::vector<std::uint8_t> palette;
    for (COLORREF c : image.pixels) {
        // The size is taken before the insertion, so colours are numbered by first appearance; a
        // repeated colour keeps its number and adds no palette entry. Pixels A, B, A give indices
        // 0, 1, 0 and two entries.
        if (index.emplace(c, static_cast<std::uint8_t>(index.size())).second) {
            auto quad = bmp_bytes::Quads({c});
            palette.insert(palette.end(), quad.begin(), quad.end());
        }
    }
    std::vector<std::uint8_t> rows;
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) rows.push_back(index[image.At(x, y)]);
        rows.resize((rows.size() + 3) & ~std::size_t{3});
    }
    bmp_bytes::InfoFields info{.width = image.width, .height = image.height, .bitCount = 8};
    // The palette holds just the colours used, so the header must carry their number for a reader
    // to find where the pixels begin.
    info.colorsUsed = static_cast<std::uint32_t>(index.size());
    auto bytes = bmp_bytes::File(bmp_bytes::Cat({bmp_bytes::Info(info), palette}), rows);
    WriteFileBytes(path, bytes);
    return bytes;
}

TestImage SolidImage(int width, int height, COLORREF color) {
    return {width, height, std::vector<COLORREF>(static_cast<std::size_t>(width) * height, color)};
}

void ProgramTest::SetUp() {
    HeadlessTest::SetUp();
    instance_ = FreshProgram(splashShown_);
}

void ProgramTest::Restart() {
    core::ResetCoreState();
    instance_ = FreshProgram(splashShown_);
}

HWND ProgramTest::StartWindow() { return StartMainWindow(instance_, SW_SHOWNORMAL); }

int ProgramTest::RunProgram(std::string commandLine) {
    // commandLine is a by-value copy because WinMain takes a writable string.
    return WinMain(instance_, nullptr, commandLine.data(), SW_SHOWNORMAL);
}

// Matches by class alone, whatever the title; null when there is no such window.
HWND ProgramTest::MainWindow() const { return FindWindowA(kWindowClassName, nullptr); }

// A failed ASSERT returns from this method only, so the calling test runs on unless it checks. A
// negative position turns into a huge unsigned number and fails the range check.
void ProgramTest::ClickToolbarButton(int position) {
    std::vector<core::user::ToolbarButtonView> buttons;
    ASSERT_TRUE(core::user::ToolbarButtonsOf(App.Toolbar, &buttons));
    ASSERT_LT(static_cast<std::size_t>(position), buttons.size());
    const RECT r = buttons[static_cast<std::size_t>(position)].rect;
    backend().ClickToolbar(App.Toolbar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void ProgramTest::OpenThroughDialog(HWND window, const std::string& path) {
    // The answer is queued first because SendMessageA returns only after the window has handled
    // the command, dialog included.
    backend().AnswerFileDialog(path);
    SendMessageA(window, WM_COMMAND, ID_FILE_OPEN, 0);
}

std::string ProgramTest::PathInTemp(const std::string& name) const { return folder() + "/" + name; }

void ProgramTest::PlaceBusyCursorFile() const { WriteFileBytes(PathInTemp("wait.ani"), ReadFileBytes(LUMATROVE_WAIT_ANI)); }

TestImage ProgramTest::ImageShown() const {
    TestImage image{App.ImageWidth, App.ImageHeight, {}};
    for (int y = 0; y < App.ImageHeight; ++y)
        for (int x = 0; x < App.ImageWidth; ++x) image.pixels.push_back(GetPixel(App.WorkSurface, x, y));
    return image;
}

std::vector<std::string> ProgramTest::StatusTexts() { return backend().TextsOf(App.StatusBar); }

}  // namespace support
