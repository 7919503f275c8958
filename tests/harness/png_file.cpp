/*
 * Saves a window's client surface as a PNG without a compression library. The pixels are flattened
 * into rows of RGB bytes, wrapped in an uncompressed zlib stream and framed as PNG chunks, and the
 * whole file is put together in memory before it is written out. Two checksums are involved: a
 * CRC-32 for each chunk and an Adler-32 at the end of the zlib stream.
 */
#include "tests/harness/png_file.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/user_internal.h"

namespace harness {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Works a byte at a time from a table built on first use, with the bit-reversed polynomial, so
// bits are shifted out to the right.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// PNG and the zlib trailer want the highest byte first: 1280 goes out as 00 00 05 00.
void PutBig32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(Bytes& out, const char* type, const Bytes& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the CRC covers the type and the data but not the
    // length.
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored deflate blocks.
Bytes Stored(const Bytes& raw) {
    Bytes out{0x78, 0x01};
    constexpr std::size_t kMaxBlock = 65535;
    std::size_t at = 0;
    // The body runs at least once, so empty input still gets the final block a deflate stream must
    // have.
    do {
        std::size_t n = std::min(kMaxBlock, raw.size() - at);
        // Bit 0 marks the last block, and the zero type bits mean stored. 100000 bytes give a
        // block of 65535 with 0 here, then one of 34465 with 1.
        out.push_back(at + n == raw.size() ? 1 : 0);
        // The length goes low byte first, unlike PNG's own numbers, and is followed by its
        // complement.
        out.push_back(static_cast<std::uint8_t>(n));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(~n));
        out.push_back(static_cast<std::uint8_t>(~n >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes; a starts at 1, so empty input gives 1.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(out, b << 16 | a);
    return out;
}

}  // namespace

bool WriteWindowPng(win32::HWND window, const std::string& path) {
    const win32::core::Bitmap* frame = win32::core::user::ClientSurface(window);
    if (!frame || frame->width <= 0 || frame->height <= 0) return false;
    Bytes raw;
    raw.reserve(static_cast<std::size_t>(frame->height) * (1 + 3 * static_cast<std::size_t>(frame->width)));
    for (int y = 0; y < frame->height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < frame->width; ++x) {
            std::uint32_t c = frame->At(x, y);
            // The lowest byte of a pixel is its red, so it goes first; the top byte is dropped.
            raw.insert(raw.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c >> 16)});
        }
    }
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(header, static_cast<std::uint32_t>(frame->width));
    PutBig32(header, static_cast<std::uint32_t>(frame->height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

}  // namespace harness
