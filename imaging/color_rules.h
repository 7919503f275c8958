// The channel rules every operation shares. Colours are held in signed 32-bit integers, so a read
// outside a surface (CLR_INVALID, -1) enters the arithmetic as red -1, green 0, blue 0.
#pragma once

#include <cstdint>

inline constexpr std::int32_t RedOf(std::int32_t c) { return c % 256; }
inline constexpr std::int32_t GreenOf(std::int32_t c) { return (c / 256) % 256; }
inline constexpr std::int32_t BlueOf(std::int32_t c) { return (c / 256) / 256; }

inline constexpr std::int32_t ClampChannel(std::int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

inline constexpr std::int32_t PackColor(std::int32_t r, std::int32_t g, std::int32_t b) {
    return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
}

// Per-pixel rules of the point operations and adjustments, on the colour read at the pixel.
inline constexpr std::int32_t InvertRule(std::int32_t c) {
    return PackColor(255 - RedOf(c), 255 - GreenOf(c), 255 - BlueOf(c));
}
// Each third truncated on its own, so grey can lie up to 2 below the true mean.
inline constexpr std::int32_t GrayOf(std::int32_t c) { return RedOf(c) / 3 + GreenOf(c) / 3 + BlueOf(c) / 3; }
inline constexpr std::int32_t GrayPixel(std::int32_t gray) { return PackColor(gray, gray, gray); }
inline constexpr std::int32_t SepiaOfGray(std::int32_t gray) {
    std::int32_t m = gray / 10;
    std::int32_t red = 11 * m < 255 ? 11 * m : 255;
    return PackColor(red, 9 * m, 7 * m);
}
inline constexpr std::int32_t GrayscaleRule(std::int32_t c) { return GrayPixel(GrayOf(c)); }
inline constexpr std::int32_t SepiaRule(std::int32_t c) { return SepiaOfGray(GrayOf(c)); }

// Forms of rules for a colour read inside a surface (0..0xFFFFFF) that vectorise into fewer
// instructions, baseline x86-64 having no 32-bit multiply; a test holds each to its rule for every
// such colour.
inline constexpr std::int32_t InvertColour(std::int32_t c) { return c ^ 0xFFFFFF; }
inline constexpr std::int32_t ThirdOfChannel(std::int32_t v) { return v * 171 >> 9; }  // v / 3 for 0..255
inline constexpr std::int32_t GrayOfColour(std::int32_t c) {
    return ThirdOfChannel(c & 0xFF) + ThirdOfChannel(c >> 8 & 0xFF) + ThirdOfChannel(c >> 16);
}
inline constexpr std::int32_t GrayscaleColour(std::int32_t c) { return GrayPixel(GrayOfColour(c)); }
inline constexpr std::int32_t SepiaColour(std::int32_t c) { return SepiaOfGray(GrayOfColour(c)); }

inline constexpr std::int32_t ExtractRedRule(std::int32_t c) { return PackColor(RedOf(c), 0, 0); }
inline constexpr std::int32_t ExtractGreenRule(std::int32_t c) { return PackColor(0, GreenOf(c), 0); }
inline constexpr std::int32_t ExtractBlueRule(std::int32_t c) { return PackColor(0, 0, BlueOf(c)); }
// The offset is added to the packed value: it carries from red into green and blue.
inline constexpr std::int32_t MagicRule(std::int32_t c, std::int32_t offset) {
    std::int32_t s = c + offset;
    return s <= 0xFFFFFF ? s : 0xFFFFFF;
}
inline constexpr std::int32_t OffsetRule(std::int32_t c, std::int32_t r, std::int32_t g, std::int32_t b) {
    return PackColor(ClampChannel(RedOf(c) + r), ClampChannel(GreenOf(c) + g), ClampChannel(BlueOf(c) + b));
}
// Each half rounded toward zero before the sum.
inline constexpr std::int32_t BlendRule(std::int32_t layer, std::int32_t image) {
    return PackColor(ClampChannel(RedOf(layer) / 2 + RedOf(image) / 2), ClampChannel(GreenOf(layer) / 2 + GreenOf(image) / 2),
                     ClampChannel(BlueOf(layer) / 2 + BlueOf(image) / 2));
}
