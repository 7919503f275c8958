// The other formats against OpenCV on a 4000 x 3000 photo-like image: LoadImageA of a PNG and a
// JPEG that cv::imwrite wrote against cv::imread of the same file, and the program's whole PNG
// save (encode, temporary file, flush, replace) against cv::imwrite with its defaults (zlib level
// 1, the sub filter, run-length deflate: the same as ours) followed by an fsync.
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <string>

#include "bench/side_by_side.h"
#include "storage/image_file_writer.h"

using namespace win32;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

std::string BenchPath(const char* name) { return "/tmp/lumatrove-image-bench-" + std::to_string(getpid()) + name; }

// Smooth shapes with a little sensor noise, as a photo has; in OpenCV's BGR and in a bitmap.
struct Photo {
    Photo() : peer(kHeight, kWidth, CV_8UC3), surface(CreateCompatibleDC(nullptr)) {
        cv::Mat noise(kHeight, kWidth, CV_8UC3);
        cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(3));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                cv::Vec3b& p = peer.at<cv::Vec3b>(y, x);
                p[0] = cv::saturate_cast<uchar>(128 + 100 * std::sin(x * 0.003) + static_cast<schar>(noise.at<cv::Vec3b>(y, x)[0]));
                p[1] = cv::saturate_cast<uchar>(128 + 90 * std::cos(y * 0.004 + x * 0.001) + static_cast<schar>(noise.at<cv::Vec3b>(y, x)[1]));
                p[2] = cv::saturate_cast<uchar>(y * 255 / kHeight + static_cast<schar>(noise.at<cv::Vec3b>(y, x)[2]));
            }
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        SelectObject(surface, bitmap);
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) {
                const cv::Vec3b& p = peer.at<cv::Vec3b>(y, x);
                SetPixelV(surface, x, y, RGB(p[2], p[1], p[0]));
            }
    }
    ~Photo() {
        DeleteDC(surface);
        DeleteObject(bitmap);
    }
    cv::Mat peer;
    HDC surface;
    HBITMAP bitmap = nullptr;
};

const Photo& SharedPhoto() {
    static const Photo photo;
    return photo;
}

// Written by OpenCV once per run, removed at exit.
struct PeerFile {
    explicit PeerFile(const char* extension, std::vector<int> parameters) : path(BenchPath(extension)) {
        cv::imwrite(path, SharedPhoto().peer, parameters);
    }
    ~PeerFile() { unlink(path.c_str()); }
    std::string path;
};

void Open(benchmark::State& state, const PeerFile& file) {
    const char* path = file.path.c_str();
    side_by_side::Run(
        state,
        [&] {
            HANDLE bitmap = LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
            DeleteObject(bitmap);
            return bitmap != nullptr;
        },
        [&] { return !cv::imread(path, cv::IMREAD_COLOR).empty(); });
}

void OpenPng(benchmark::State& state) {
    static const PeerFile file(".png", {});
    Open(state, file);
}

void OpenJpeg(benchmark::State& state) {
    static const PeerFile file(".jpg", {cv::IMWRITE_JPEG_QUALITY, 92});
    Open(state, file);
}

void SavePng(benchmark::State& state) {
    const Photo& photo = SharedPhoto();
    const std::string ours = BenchPath("-program.png"), theirs = BenchPath("-opencv.png");
    side_by_side::Run(
        state, [&] { return SaveEncodedFile(photo.bitmap, ours.c_str(), IMAGE_FILE_PNG) == 1; },
        [&] { return side_by_side::WriteAndSync(theirs, photo.peer); });
    unlink(ours.c_str());
    unlink(theirs.c_str());
}

}  // namespace

SIDE_BY_SIDE(OpenPng);
SIDE_BY_SIDE(OpenJpeg);
SIDE_BY_SIDE(SavePng);
