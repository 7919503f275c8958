// LoadImageA of a 4000 x 3000 BMP file against cv::imread of the same file, the file in the page
// cache: 24 bits (the budget) and 32 bits.
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "platform/win32.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Stores the value lowest byte first, as BMP headers need, whatever the machine's byte order; four
// bytes must exist from the given position.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Written once per run and removed at exit: a bottom-up BI_RGB file with a colour gradient.
class BenchFile {
public:
    // The process id and the depth in the name keep the two depths, and simultaneous runs, from
    // sharing a file.
    explicit BenchFile(int bitCount)
        : path_("/tmp/lumatrove-bmp-load-bench-" + std::to_string(getpid()) + "-" + std::to_string(bitCount) + ".bmp") {
        const std::size_t bytes = static_cast<std::size_t>(bitCount / 8);
        // Rows are padded to a multiple of four bytes. At 24 bits 4000 * 3 = 12000 needs no
        // padding, so the file takes 54 + 12000 * 3000 = 36000054 bytes.
        const std::size_t stride = (kWidth * bytes + 3) / 4 * 4;
        std::vector<std::uint8_t> file(54 + stride * kHeight, 0);
        file[0] = 'B';
        file[1] = 'M';
        Put32(file, 2, static_cast<std::uint32_t>(file.size()));
        // Pixels start after the 14-byte file header and the 40-byte info header. Fields not set
        // here stay zero, among them the compression, where zero means BI_RGB.
        Put32(file, 10, 54);
        Put32(file, 14, 40);
        Put32(file, 18, kWidth);
        Put32(file, 22, kHeight);
        file[26] = 1;
        file[28] = static_cast<std::uint8_t>(bitCount);
        for (int row = 0; row < kHeight; ++row)
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* p = &file[54 + row * stride + x * bytes];
                p[0] = static_cast<std::uint8_t>(x);
                p[1] = static_cast<std::uint8_t>(row);
                p[2] = static_cast<std::uint8_t>(x + row);
            }
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        // Aborting on a short write keeps a truncated file from being measured.
        if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size()) std::abort();
        std::fclose(out);
    }
    ~BenchFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

template <int BitCount>
void LoadBmp(benchmark::State& state) {
    // Each depth's instantiation has its own static file, which outlives the path pointer taken
    // from it.
    static const BenchFile file(BitCount);
    const char* path = file.path().c_str();
    side_by_side::Run(
        state,
        [&] {
            win32::HANDLE bitmap = win32::LoadImageA(nullptr, path, win32::IMAGE_BITMAP, 0, 0, win32::LR_LOADFROMFILE);
            // Deleting within the callable keeps repeated loads from piling up bitmaps; afterwards
            // the handle is only compared with null.
            win32::DeleteObject(bitmap);
            return bitmap != nullptr;
        },
        [&] { return !cv::imread(path, cv::IMREAD_UNCHANGED).empty(); });
}

}  // namespace

SIDE_BY_SIDE(LoadBmp<24>);
SIDE_BY_SIDE(LoadBmp<32>);
