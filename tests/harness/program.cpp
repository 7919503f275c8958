/*
 * Turns in-memory test images into 8- and 24-bit BMP files and drives the application the way a
 * user would. The BMP writers build headers, any palette and rows in one byte vector, write it to
 * disk and return the same bytes for comparison. ProgramTest resets the global App before a test,
 * starts the program through its own window functions or WinMain, and reads results back from
 * App's surface and status bar.
 */
#include "tests/harness/program.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "app/commands.h"
#include "app/main_window.h"
#include "resources/resource_script.h"

namespace harness {

namespace {

// Low byte first, as BMP stores integers; bits above the sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

std::vector<std::uint8_t> BmpHeaders(int width, int height, int bits, std::uint32_t paletteEntries,
                                     std::uint32_t imageSize) {
    std::vector<std::uint8_t> b;
    // The file header takes 14 bytes and the information header 40, so pixels start at 54 plus the
    // palette: two colours give 62.
    std::uint32_t offset = 54 + paletteEntries * 4;
    Put16(b, 0x4D42);
    Put32(b, offset + imageSize);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(width));
    Put32(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, static_cast<std::uint32_t>(bits));
    Put32(b, 0);
    Put32(b, imageSize);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, paletteEntries);
    Put32(b, 0);
    return b;
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> WriteBmp24(const std::string& path, const TestImage& image) {
    // Rows are rounded up to four bytes: 3 pixels take 9 bytes, stored as 12.
    std::uint32_t row = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
    auto b = BmpHeaders(image.width, image.height, 24, 0, row * image.height);
    // The height in the header is positive, so the bottom row goes first.
    for (int y = image.height - 1; y >= 0; --y) {
        std::size_t start = b.size();
        for (int x = 0; x < image.width; ++x) {
            COLORREF c = image.At(x, y);
            // A COLORREF keeps red in its low byte, while the file wants blue first.
            b.push_back((c >> 16) & 0xFF);
            b.push_back((c >> 8) & 0xFF);
            b.push_back(c & 0xFF);
        }
        while (b.size() - start < row) b.push_back(0);
    }
    WriteFileBytes(path, b);
    return b;
}

std::vector<std::uint8_t> WriteBmp8(const std::string& path, const TestImage& image) {
    std::map<COLORREF, std::uint8_t> index;
    std::vector<COLORREF> palette;
    // A colour's index is its order of first appearance. An index is one byte, so the image may
    // hold at most 256 different colours.
    for (COLORREF c : image.pixels)
        if (index.emplace(c, static_cast<std::uint8_t>(palette.size())).second) palette.push_back(c);
    std::uint32_t row = (static_cast<std::uint32_t>(image.width) + 3) & ~3u;
    auto b = BmpHeaders(image.width, image.height, 8, static_cast<std::uint32_t>(palette.size()), row * image.height);
    // Swaps red and blue: RGB(10, 20, 30) is 0x1E140A and becomes 0x0A141E, stored as 1E 14 0A 00.
    for (COLORREF c : palette) Put32(b, ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    for (int y = image.height - 1; y >= 0; --y) {
        std::size_t start = b.size();
        for (int x = 0; x < image.width; ++x) b.push_back(index[image.At(x, y)]);
        while (b.size() - start < row) b.push_back(0);
    }
    WriteFileBytes(path, b);
    return b;
}

TestImage SolidImage(int width, int height, COLORREF color) {
    return {width, height, std::vector<COLORREF>(static_cast<std::size_t>(width) * height, color)};
}

void ProgramTest::SetUp() {
    DesktopTest::SetUp();
    // App is global, so values from an earlier test would otherwise carry over.
    App = AppState{};
    instance_ = CreateModuleInstance(&kResourceScript);
}

HWND ProgramTest::StartWindow() {
    App.Instance = instance_;
    if (!RegisterMainWindowClass(instance_)) return nullptr;
    HWND window = CreateMainWindow(instance_);
    ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

int ProgramTest::RunProgram() {
    char commandLine[] = "";
    return WinMain(instance_, nullptr, commandLine, SW_SHOWNORMAL);
}

HWND ProgramTest::MainWindow() const { return FindWindowA(kWindowClassName, nullptr); }

void ProgramTest::OpenThroughDialog(HWND window, const std::string& path) {
    // The answer must be in place first, because SendMessageA returns only after the command has
    // been handled.
    backend().AnswerFileDialog(path);
    SendMessageA(window, WM_COMMAND, ID_FILE_OPEN, 0);
}

std::string ProgramTest::PathInTemp(const std::string& name) const { return folder() + "/" + name; }

TestImage ProgramTest::ImageShown() const {
    TestImage image{App.ImageWidth, App.ImageHeight, {}};
    for (int y = 0; y < App.ImageHeight; ++y)
        for (int x = 0; x < App.ImageWidth; ++x) image.pixels.push_back(GetPixel(App.WorkSurface, x, y));
    return image;
}

std::vector<std::string> ProgramTest::StatusTexts() { return backend().TextsOf(App.StatusBar); }

}  // namespace harness
