// The platform's icon and cursor loader: ICO and CUR files and animated cursors (RIFF ACON) into
// pictures a desktop shows as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win32::core {

// One image of an icon or cursor: row-major, top row first, 0xAARRGGBB. Pixels the AND mask
// leaves out have alpha 0; a 32-bit image with an alpha channel keeps its own alpha.
struct IconImage {
    int width = 0;
    int height = 0;
    int hotX = 0;  // the hot spot of a cursor image; 0, 0 for icons
    int hotY = 0;
    std::vector<std::uint32_t> argb;
};

// The ARGB form of a COLORREF (0x00BBGGRR) with the given alpha.
constexpr std::uint32_t ArgbOf(std::uint32_t colorref, std::uint32_t alpha) {
    return alpha << 24 | (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

// Every image of an ICO or CUR file, in directory order. False for anything malformed or
// truncated; never reads outside [data, data + size).
bool DecodeIconFile(const std::uint8_t* data, std::size_t size, std::vector<IconImage>* images);

// A cursor as the pointer shows it: its frames and the steps that show them in turn. A still
// cursor has one frame and one step of 0 jiffies.
struct CursorAnimation {
    struct Step {
        int frame;
        int jiffies;  // 1/60 s
    };
    std::vector<IconImage> frames;
    std::vector<Step> steps;
};

// A cursor file: an animated cursor (RIFF ACON) or a CUR or ICO file, whose first image is the
// cursor. False for anything malformed or truncated.
bool DecodeCursorFile(const std::uint8_t* data, std::size_t size, CursorAnimation* cursor);

}  // namespace win32::core
