// Saving a 4000 x 3000 image held at 24 bits per pixel through SaveBitmapFile, against a plain
// write of the same number of bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "storage/bitmap_files.h"

using namespace win32;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr std::size_t kFileBytes = 54 + static_cast<std::size_t>(kWidth) * 3 * kHeight;

std::string BenchPath(const char* name) { return std::string("/tmp/lumatrove-bench-") + name; }

void SaveThroughProgram(benchmark::State& state) {
    HDC surface = CreateCompatibleDC(nullptr);
    HBITMAP image = CreateBitmap(kWidth, kHeight, 1, 24, nullptr);
    SelectObject(surface, image);
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y) SetPixel(surface, x, y, static_cast<COLORREF>((x * 7 + y * 13) & 0xFFFFFF));
    std::string path = BenchPath("save.bmp");
    for (auto _ : state) {
        if (!SaveBitmapFile(surface, image, path.c_str())) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
    DeleteDC(surface);
    DeleteObject(image);
    unlink(path.c_str());
}

void PlainWrite(benchmark::State& state) {
    std::vector<char> bytes(kFileBytes, 1);
    std::string path = BenchPath("plain.bmp");
    for (auto _ : state) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) state.SkipWithError("write failed");
        fsync(fd);
        close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
    unlink(path.c_str());
}

}  // namespace

BENCHMARK(SaveThroughProgram)->Name("SaveBmp24/program")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWrite)->Name("SaveBmp24/plain-write")->Unit(benchmark::kMillisecond);
