// SaveBitmapFile, the program's whole save (temporary file, flush, replace), of a 4000 x 3000
// image against cv::imwrite of the same pixels followed by an fsync of the file it wrote:
// 24 bits (the budget), 32 bits, and 16 bits, which OpenCV does not write (its peer writes the
// 24-bit file).
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

#include <string>

#include "bench/side_by_side.h"
#include "storage/bitmap_files.h"

using namespace win32;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

std::string BenchPath(const char* name) { return "/tmp/lumatrove-bmp-save-bench-" + std::to_string(getpid()) + name; }

// The same gradient in the program's bitmap at the given depth and in OpenCV's BGR or BGRA image.
struct Image {
    explicit Image(int bitCount)
        : surface(CreateCompatibleDC(nullptr)), bitmap(CreateBitmap(kWidth, kHeight, 1, bitCount, nullptr)),
          peer(kHeight, kWidth, bitCount == 32 ? CV_8UC4 : CV_8UC3, cv::Scalar::all(0)) {
        SelectObject(surface, bitmap);
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) {
                const BYTE r = static_cast<BYTE>(x + y), g = static_cast<BYTE>(y), b = static_cast<BYTE>(x);
                SetPixelV(surface, x, y, RGB(r, g, b));
                BYTE* p = peer.ptr(y, x);
                p[0] = b;
                p[1] = g;
                p[2] = r;
            }
    }
    ~Image() {
        DeleteDC(surface);
        DeleteObject(bitmap);
    }
    HDC surface;
    HBITMAP bitmap;
    cv::Mat peer;
};

template <int BitCount>
void SaveBmp(benchmark::State& state) {
    static const Image image(BitCount);
    const std::string ours = BenchPath("-program.bmp");
    const std::string theirs = BenchPath("-opencv.bmp");
    side_by_side::Run(
        state, [&] { return SaveBitmapFile(image.surface, image.bitmap, ours.c_str()) == 1; },
        [&] { return side_by_side::WriteAndSync(theirs, image.peer); });
    unlink(ours.c_str());
    unlink(theirs.c_str());
}

}  // namespace

SIDE_BY_SIDE(SaveBmp<24>);
SIDE_BY_SIDE(SaveBmp<32>);
SIDE_BY_SIDE(SaveBmp<16>);
