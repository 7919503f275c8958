/*
 * Moves rows of 8-bit samples into a bitmap's column-major pixels. FitsPixelLimit vets the
 * declared size, StartBitmap sets up the bitmap, StoreRows then fills it one band at a time, and
 * ApplyOrientation rearranges the finished image. StoreRows does no bounds checks, so the caller
 * must keep first + count within the bitmap's height.
 */
#include "platform/core/codecs/decoded_rows.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace win32::core {
namespace {

// Each column takes a run of this many pixels at once, read from rows that stay in the nearest
// cache; longer runs measured slower.
constexpr int kTileRows = 16;

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; }

// c * a + 255 * (255 - a), over 255, rounded.
inline std::uint32_t OverWhite(std::uint32_t c, std::uint32_t a) {
    // Adding 128 and folding in v >> 8 divides by 255 with rounding but no division. For c = 0, a
    // = 128: v = 32513, plus 127 is 32640, and the shift gives 127.
    std::uint32_t v = c * a + 255 * (255 - a) + 128;
    return (v + (v >> 8)) >> 8;
}
// The clamp matters when a colour exceeds its alpha, as damaged data may have: c = 200, a = 100
// would give 355 and spill into the next channel.
inline std::uint32_t PremultipliedOverWhite(std::uint32_t c, std::uint32_t a) { return std::min<std::uint32_t>(255, c + 255 - a); }

template <class Fetch>
void StoreTiles(Bitmap& b, int first, int count, const std::uint8_t* rows, std::ptrdiff_t stride, Fetch fetch) {
    const std::size_t height = static_cast<std::size_t>(b.height);
    for (int t0 = 0; t0 < count; t0 += kTileRows) {
        const int n = std::min(kTileRows, count - t0);
        const std::uint8_t* row[kTileRows];
        for (int t = 0; t < n; ++t) row[t] = rows + (t0 + t) * stride;
        // Row first + t0 of column 0; adding height moves to the same row of the next column.
        std::uint32_t* column = b.pixels.data() + first + t0;
        // The full tile gets its own loop so that the inner count is a compile-time constant. A
        // band of 20 rows takes one tile of 16 here and one of 4 below.
        if (n == kTileRows) {
            for (int x = 0; x < b.width; ++x, column += height)
                for (int t = 0; t < kTileRows; ++t) column[t] = fetch(row[t], x);
        } else {
            for (int x = 0; x < b.width; ++x, column += height)
                for (int t = 0; t < n; ++t) column[t] = fetch(row[t], x);
        }
    }
}

}  // namespace

bool FitsPixelLimit(std::int64_t width, std::int64_t height) {
    // The sides are tested before the product, which therefore stays near 2^32 at most and cannot
    // overflow 64 bits.
    return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           width * height <= kMaxBitmapPixels;
}

void StartBitmap(Bitmap& b, int width, int height) {
    // Clears whatever an earlier use left behind, such as a palette or a selection count.
    b = Bitmap{};
    b.width = width;
    b.height = height;
    b.bitsPerPixel = 32;
    b.pixels.AllocateForOverwrite(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

void StoreRows(Bitmap& b, int first, int count, const std::uint8_t* rows, std::ptrdiff_t stride, Samples samples) {
    switch (samples) {
    case Samples::Rgb8:
        StoreTiles(b, first, count, rows, stride, [](const std::uint8_t* r, int x) {
            const std::uint8_t* p = r + 3 * x;
            return Rgb(p[0], p[1], p[2]);
        });
        break;
    case Samples::Rgbx8:
        StoreTiles(b, first, count, rows, stride, [](const std::uint8_t* r, int x) {
            std::uint32_t v;
            std::memcpy(&v, r + 4 * x, 4);
            return v & 0x00FFFFFF;  // bytes R, G, B, unused are a COLORREF on a little-endian machine
        });
        break;
    case Samples::Rgba8:
        StoreTiles(b, first, count, rows, stride, [](const std::uint8_t* r, int x) {
            const std::uint8_t* p = r + 4 * x;
            // A shortcut for opaque pixels; OverWhite would return the same colour at alpha 255.
            if (p[3] == 255) return Rgb(p[0], p[1], p[2]);
            return Rgb(OverWhite(p[0], p[3]), OverWhite(p[1], p[3]), OverWhite(p[2], p[3]));
        });
        break;
    case Samples::PremultipliedRgba8:
        StoreTiles(b, first, count, rows, stride, [](const std::uint8_t* r, int x) {
            const std::uint8_t* p = r + 4 * x;
            return Rgb(PremultipliedOverWhite(p[0], p[3]), PremultipliedOverWhite(p[1], p[3]),
                       PremultipliedOverWhite(p[2], p[3]));
        });
        break;
    }
}

void ApplyOrientation(Bitmap& b, int orientation) {
    if (orientation < 2 || orientation > 8) return;
    const int w = b.width, h = b.height;
    // Orientations 5 to 8 exchange the axes, so width and height swap.
    const bool turned = orientation >= 5;
    const int nw = turned ? h : w, nh = turned ? w : h;
    // A second buffer is needed because writing in place would overwrite pixels not yet read.
    PixelBuffer turnedPixels;
    turnedPixels.AllocateForOverwrite(b.pixels.size());
    // Where the stored pixel (x, y) is shown, for each orientation.
    for (int x = 0; x < w; ++x) {
        const std::uint32_t* column = b.pixels.data() + static_cast<std::size_t>(x) * h;
        for (int y = 0; y < h; ++y) {
            int dx = x, dy = y;
            switch (orientation) {
            case 2: dx = w - 1 - x; break;
            case 3: dx = w - 1 - x; dy = h - 1 - y; break;
            case 4: dy = h - 1 - y; break;
            case 5: dx = y; dy = x; break;
            case 6: dx = h - 1 - y; dy = x; break;
            case 7: dx = h - 1 - y; dy = w - 1 - x; break;
            case 8: dx = y; dy = w - 1 - x; break;
            }
            // The new height is the column length here. In a 3 by 2 image with orientation 6,
            // pixel (0, 0) goes to (1, 0), the top right corner, at index 1 * 3 + 0 = 3.
            turnedPixels[static_cast<std::size_t>(dx) * nh + dy] = column[y];
        }
    }
    b.width = nw;
    b.height = nh;
    b.pixels = std::move(turnedPixels);
}

}  // namespace win32::core
