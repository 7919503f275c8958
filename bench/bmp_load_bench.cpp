// Loading a 4000 x 3000 24-bit BMP file with LoadImageA against a plain open and read of the
// same bytes, in one run; the ratio of the two is the figure that matters.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"

using namespace win32;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Written once per run and removed at exit: a bottom-up BI_RGB file with a colour gradient.
class BenchFile {
public:
    BenchFile() : path_("/tmp/lumatrove-bmp-load-bench-" + std::to_string(getpid()) + ".bmp") {
        const std::size_t stride = (kWidth * 3 + 3) / 4 * 4;
        std::vector<std::uint8_t> file(54 + stride * kHeight, 0);
        file[0] = 'B';
        file[1] = 'M';
        Put32(file, 2, static_cast<std::uint32_t>(file.size()));
        Put32(file, 10, 54);
        Put32(file, 14, 40);
        Put32(file, 18, kWidth);
        Put32(file, 22, kHeight);
        file[26] = 1;
        file[28] = 24;
        for (int row = 0; row < kHeight; ++row)
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* p = &file[54 + row * stride + x * 3];
                p[0] = static_cast<std::uint8_t>(x);
                p[1] = static_cast<std::uint8_t>(row);
                p[2] = static_cast<std::uint8_t>(x + row);
            }
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size()) std::abort();
        std::fclose(out);
    }
    ~BenchFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const std::string& BenchPath() {
    static const BenchFile file;
    return file.path();
}

void PlainRead(benchmark::State& state) {
    const std::string& path = BenchPath();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) std::abort();
        bytes = static_cast<std::size_t>(st.st_size);
        auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
        for (std::size_t got = 0; got < bytes;) {
            const ssize_t n = read(fd, buffer.get() + got, bytes - got);
            if (n <= 0) std::abort();
            got += static_cast<std::size_t>(n);
        }
        close(fd);
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);

void LoadImageFromFile(benchmark::State& state) {
    const std::string& path = BenchPath();
    for (auto _ : state) {
        win32::HANDLE bitmap = win32::LoadImageA(nullptr, path.c_str(), win32::IMAGE_BITMAP, 0, 0, win32::LR_LOADFROMFILE);
        if (!bitmap) {
            state.SkipWithError("LoadImageA failed");
            break;
        }
        benchmark::DoNotOptimize(bitmap);
        win32::DeleteObject(bitmap);
    }
}
BENCHMARK(LoadImageFromFile)->Unit(benchmark::kMillisecond);

// The fresh pixel store a load of this size fills, allocated and zeroed on its own: the part of
// a load that the kernel's page supply sets, whatever the decoder does.
void PixelStoreAlone(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(PixelStoreAlone)->Unit(benchmark::kMillisecond);

}  // namespace
