// Bytes of small BMP files for tests. Every part is given as the file stores it (pixel rows
// included), so a fixture states exactly what a decoder has to read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace bmp_bytes {

using Bytes = std::vector<std::uint8_t>;

// An information header: the first `size` bytes of the common layout (the 40-byte Windows fields,
// then the masks at offsets 40 to 55), zero where a field lies beyond what the fields set.
struct InfoFields {
    std::uint32_t size = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = win32::BI_RGB;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[4] = {};  // red, green, blue, alpha
};
Bytes Info(const InfoFields& fields);
Bytes Core(std::uint16_t width, std::uint16_t height, std::uint16_t bitCount);

// Colour-table entries of 0x00BBGGRR colours: B, G, R, 0 each, or B, G, R for core headers.
Bytes Quads(std::initializer_list<win32::COLORREF> colours);
Bytes Triples(std::initializer_list<win32::COLORREF> colours);
// Little-endian 16- and 32-bit values: masks, 16- and 32-bit pixels.
Bytes Words(std::initializer_list<std::uint16_t> values);
Bytes Dwords(std::initializer_list<std::uint32_t> values);
Bytes Cat(std::initializer_list<Bytes> parts);

// A whole file: the file header, `tables` (information header, masks, colours), `gap` zero
// bytes, and `pixels` at bfOffBits.
Bytes File(const Bytes& tables, const Bytes& pixels, std::size_t gap = 0);

// 8192 x 16384 in RLE8, as large as the platform loads, in 64 bytes: an end of bitmap and nothing else.
Bytes LargestImageInRle();

void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace bmp_bytes
