// Writers of the file formats the program's pictures are kept in: BMP, ICO/CUR, animated cursors
// and PNG previews. The build's resource generator and the decoder tests share them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resource_files {

using Bytes = std::vector<std::uint8_t>;

// A picture as it is drawn: row-major, top row first, 0xAARRGGBB; alpha 0 is transparent.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// A whole BMP file, bottom-up rows, at 1, 4, 8 or 24 bits per pixel; a palette depth takes the
// picture's colours in order of first use. Alpha is dropped.
Bytes Bmp(const Picture& picture, int depth);

// One image of an icon or cursor file: the picture at 1, 4, 8, 24 or 32 bits per pixel; pixels
// with alpha 0 are set in the AND mask (32 bits keep the alpha as well).
struct IconEntry {
    Picture picture;
    int depth = 32;
    int hotX = 0;  // cursors only
    int hotY = 0;
};
// An ICO (cursor false) or CUR file of the entries in order.
Bytes IconFile(const std::vector<IconEntry>& entries, bool cursor);

// A RIFF ACON file: frames are whole ICO/CUR files; each step names a frame and its display time
// in jiffies (1/60 s). The sequence chunk is written only when it is not 0, 1, 2 ...
struct AnimationStep {
    int frame;
    int jiffies;
};
Bytes AnimatedCursor(const std::vector<Bytes>& frames, const std::vector<AnimationStep>& steps);

// An RGBA PNG of the picture, each pixel a scale x scale block, with stored (uncompressed) deflate.
Bytes Png(const Picture& picture, int scale);

bool WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace resource_files
