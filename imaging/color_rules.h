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
