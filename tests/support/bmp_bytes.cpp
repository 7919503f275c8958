/*
 * Builds BMP files as byte vectors, field by field, and can write them to disk. The header, colour
 * and pixel builders each return their own piece, Cat joins pieces, and File puts the 14-byte file
 * header in front. Numbers go through Put, so the result is little-endian on any host.
 */
#include "tests/support/bmp_bytes.h"

#include <fstream>
#include <stdexcept>

using namespace win32;

namespace bmp_bytes {
namespace {

// Appends the low `bytes` bytes of value, lowest first: Put(out, 0x0102, 2) adds 02, then 01.
// Higher bytes are dropped; `bytes` must stay within 4, as a shift by 32 is undefined.
void Put(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

Bytes Info(const InfoFields& f) {
    Bytes all;
    Put(all, f.size, 4);
    Put(all, static_cast<std::uint32_t>(f.width), 4);
    Put(all, static_cast<std::uint32_t>(f.height), 4);
    Put(all, f.planes, 2);
    Put(all, f.bitCount, 2);
    Put(all, f.compression, 4);
    Put(all, f.sizeImage, 4);
    Put(all, 0, 4);  // horizontal and vertical resolution
    Put(all, 0, 4);
    Put(all, f.colorsUsed, 4);
    Put(all, 0, 4);  // important colours
    for (std::uint32_t mask : f.masks) Put(all, mask, 4);
    // Cuts as well as pads: the fields and masks above come to 56 bytes, so a size of 40 drops the
    // masks and 124 adds 68 zeros.
    all.resize(f.size, 0);
    return all;
}

Bytes Core(std::uint16_t width, std::uint16_t height, std::uint16_t bitCount) {
    Bytes out;
    Put(out, 12, 4);
    Put(out, width, 2);
    Put(out, height, 2);
    Put(out, 1, 2);
    Put(out, bitCount, 2);
    return out;
}

Bytes Quads(std::initializer_list<win32::COLORREF> colours) {
    Bytes out;
    // Swaps red and blue, as Put writes the low byte first: RGB(10, 20, 30) is 0x001E140A, becomes
    // 0x000A141E and is stored as 1E 14 0A 00.
    for (win32::COLORREF c : colours) Put(out, (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16, 4);
    return out;
}

Bytes Triples(std::initializer_list<win32::COLORREF> colours) {
    Bytes out;
    for (win32::COLORREF c : colours) Put(out, (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16, 3);
    return out;
}

Bytes Words(std::initializer_list<std::uint16_t> values) {
    Bytes out;
    for (std::uint16_t v : values) Put(out, v, 2);
    return out;
}

Bytes Dwords(std::initializer_list<std::uint32_t> values) {
    Bytes out;
    for (std::uint32_t v : values) Put(out, v, 4);
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes File(const Bytes& tables, const Bytes& pixels, std::size_t gap) {
    const std::size_t offBits = 14 + tables.size() + gap;
    Bytes out = {'B', 'M'};
    Put(out, static_cast<std::uint32_t>(offBits + pixels.size()), 4);
    Put(out, 0, 4);
    Put(out, static_cast<std::uint32_t>(offBits), 4);
    out.insert(out.end(), tables.begin(), tables.end());
    // The 14 header bytes and the tables are in place, so this adds exactly `gap` zeros.
    out.resize(offBits, 0);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

Bytes LargestImageInRle() {
    return File(Cat({Info({.width = 8192, .height = 16384, .bitCount = 8, .compression = BI_RLE8, .sizeImage = 2, .colorsUsed = 2}),
                     Quads({RGB(10, 20, 30), RGB(200, 100, 50)})}),
                {0, 1});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check covers the open too, since writing to an unopened stream leaves it failed.
    if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace bmp_bytes
