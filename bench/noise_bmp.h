// The benchmarks' images: 24-bit BMP files of noise, as a user's photograph is to the program's loops.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/bmp_bytes.h"

inline void WriteNoiseBmp(const std::string& path, int width, int height, std::uint32_t seed) {
    bmp_bytes::Bytes pixels(static_cast<std::size_t>((width * 3 + 3) & ~3) * height);
    for (std::uint8_t& b : pixels) b = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    bmp_bytes::WriteFile(path, bmp_bytes::File(bmp_bytes::Info({.width = width, .height = height}), pixels));
}
