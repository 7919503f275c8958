// The colours each pixel format can hold, and the conversion of any colour into them.
#include <algorithm>
#include <array>
#include <bit>

#include "platform/core/gdi/internal.h"
#include "platform/core/gdi/state.h"

namespace win32::core::gdi {

namespace {

// An 8-bit channel as a field of the mask keeps it (its top bits, or rounded when the field is
// wider), widened back to 8 bits as the decoder widens a file's fields, so that the top stays 255.
COLORREF ThroughField(std::uint32_t mask, unsigned channel) {
    if (mask == 0) return 0;
    const std::uint32_t max = mask >> std::countr_zero(mask);
    const int bits = std::popcount(max);
    const std::uint32_t field = bits <= 8 ? channel >> (8 - bits) : (channel * max + 127) / 255;
    return (field * 255 + max / 2) / max;
}

COLORREF ToMasks(const std::array<std::uint32_t, 3>& masks, COLORREF c) {
    return ThroughField(masks[0], c & 0xFF) | ThroughField(masks[1], c >> 8 & 0xFF) << 8 |
           ThroughField(masks[2], c >> 16 & 0xFF) << 16;
}

COLORREF NearestInPalette(const std::vector<COLORREF>& palette, COLORREF c) {
    if (palette.empty()) return 0;
    int r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
    COLORREF best = palette.front();
    long bestDistance = -1;
    for (COLORREF p : palette) {
        int dr = static_cast<int>(p & 0xFF) - r, dg = static_cast<int>(p >> 8 & 0xFF) - g,
            db = static_cast<int>(p >> 16 & 0xFF) - b;
        long distance = long{dr} * dr + long{dg} * dg + long{db} * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = p;
            if (distance == 0) break;
        }
    }
    return best & 0xFFFFFF;
}

// The display's standard colours: the 16 of a 4-bit device, and the 20 reserved ones that an
// 8-bit device keeps at both ends of its palette.
constexpr COLORREF kSixteenColours[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};
constexpr COLORREF kReservedLow[10] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
};
constexpr COLORREF kReservedHigh[10] = {
    0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

}  // namespace

bool IsSupportedDepth(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
    }
}

COLORREF QuantiseTo(const Bitmap& format, COLORREF c) {
    c &= 0xFFFFFF;
    switch (format.bitsPerPixel) {
    case 24:
    case 32: return c;
    case 16: return ToMasks(format.masks, c);
    default: return NearestInPalette(format.palette, c);
    }
}

Quantiser::Quantiser(const Bitmap& format) : format_(format) {
    std::fill(std::begin(cacheKey_), std::end(cacheKey_), 0xFFFFFFFFu);
}

COLORREF Quantiser::operator()(COLORREF c) {
    c &= 0xFFFFFF;
    if (format_.bitsPerPixel >= 24) return c;
    if (format_.bitsPerPixel == 16) return ToMasks(format_.masks, c);
    unsigned slot = (c ^ c >> 10 ^ c >> 20) % kCacheSize;
    if (cacheKey_[slot] != c) {
        cacheKey_[slot] = c;
        cacheValue_[slot] = NearestInPalette(format_.palette, c);
    }
    return cacheValue_[slot];
}

bool HoldsSameColours(const Bitmap& src, const Bitmap& dst) {
    if (dst.bitsPerPixel >= 24) return true;
    if (dst.bitsPerPixel == 16) return src.bitsPerPixel == 16 && src.masks == dst.masks;
    return src.bitsPerPixel <= 8 && src.palette == dst.palette;
}

void SetDefaultPalette(Bitmap& bitmap) {
    switch (bitmap.bitsPerPixel) {
    case 1: bitmap.palette = {0x000000, 0xFFFFFF}; break;
    case 4: bitmap.palette.assign(std::begin(kSixteenColours), std::end(kSixteenColours)); break;
    case 8:
        bitmap.palette.assign(256, 0x000000);
        std::copy(std::begin(kReservedLow), std::end(kReservedLow), bitmap.palette.begin());
        std::copy(std::begin(kReservedHigh), std::end(kReservedHigh), bitmap.palette.end() - 10);
        break;
    default: bitmap.palette.clear(); break;
    }
}

}  // namespace win32::core::gdi
