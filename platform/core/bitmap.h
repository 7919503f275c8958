// The pixel store behind every bitmap, window framebuffer and clipboard image.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/win32.h"

namespace win32::core {

// Large enough for any photograph a user edits, small enough that two copies of it fit in memory.
inline constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 27;
inline constexpr int kMaxBitmapSide = 65535;

struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;  // the format it holds: 1, 4, 8, 16, 24 or 32
    bool dibSection = false;
    // Red, green and blue of a 16-bit pixel: 5-5-5 unless a file gave its own.
    std::array<std::uint32_t, 3> masks = {0x7C00, 0x03E0, 0x001F};
    std::vector<COLORREF> palette;  // for 1, 4 and 8 bits per pixel
    // Column-major: pixel (x, y) is pixels[x * height + y]. The operations visit columns, so this
    // keeps them sequential in memory. Every value is already a colour of the bitmap's format.
    std::vector<std::uint32_t> pixels;
    int selectedCount = 0;  // device contexts that hold it

    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(x) * height + y]; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(x) * height + y]; }
};

}  // namespace win32::core
