/*
 * Builds whole image files in memory as byte vectors, by appending each field in file order, and
 * writes such a vector to disk. BMP and icon files share one routine for the header, palette and
 * pixel rows, and icons add a transparency mask to its result. An animated cursor wraps finished
 * icon files in RIFF chunks, so those must be built first. PNG goes its own way, with big-endian
 * fields and checksummed chunks. The helpers keep no state between calls beyond a constant
 * checksum table.
 */
#include "tools/resource_files.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>

namespace resource_files {

namespace {

// Low byte first; bits above the sixteenth are dropped by the casts.
void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Overwrites four bytes that must already be there; it serves sizes known only once the data after
// them is written.
void Put32At(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutTag(Bytes& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Rounds the bits of a row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31)
// / 32 = 4 words, 16 bytes.
std::size_t RowBytes(int width, int depth) { return (static_cast<std::size_t>(width) * depth + 31) / 32 * 4; }

// The colours of a palette depth, in order of first use.
std::vector<std::uint32_t> PaletteOf(const Picture& p, int depth) {
    std::vector<std::uint32_t> palette;
    for (std::uint32_t c : p.argb) {
        // Alpha is masked off, so colours that differ only in alpha share one entry.
        std::uint32_t rgb = c & 0xFFFFFF;
        if (std::find(palette.begin(), palette.end(), rgb) == palette.end()) palette.push_back(rgb);
    }
    // An index must fit in depth bits: depth 4 allows 16 colours, and a seventeenth throws.
    if (palette.size() > (std::size_t{1} << depth)) throw std::runtime_error("too many colours for the depth");
    return palette;
}

// The info header, colour table and bottom-up XOR rows of a picture; rows is the height written
// into the header (twice the picture's in an icon).
Bytes Dib(const Picture& p, int depth, int headerHeight) {
    const bool paletted = depth <= 8;
    const std::vector<std::uint32_t> palette = paletted ? PaletteOf(p, depth) : std::vector<std::uint32_t>{};
    Bytes out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(p.width));
    Put32(out, static_cast<std::uint32_t>(headerHeight));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(depth));
    Put32(out, 0);  // BI_RGB
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    // The number of colours used; the table may be shorter than the depth allows, and the pixels
    // start right after it. It is 0 when there is no palette.
    Put32(out, static_cast<std::uint32_t>(palette.size()));
    Put32(out, 0);
    for (std::uint32_t c : palette) {
        out.insert(out.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c >> 16), 0});
    }
    const std::size_t stride = RowBytes(p.width, depth);
    for (int y = p.height - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.At(x, y);
            if (paletted) {
                // The search finds a match because the palette was gathered from these same pixels
                // with the same mask.
                const auto index = static_cast<std::uint32_t>(
                    std::find(palette.begin(), palette.end(), c & 0xFFFFFF) - palette.begin());
                const std::size_t bit = static_cast<std::size_t>(x) * depth;
                // The leftmost pixel takes the highest bits of a byte. At depth 4, x = 2 starts at
                // bit 8 and shifts by 4, the high half of byte 1; x = 3 starts at bit 12 and
                // shifts by 0, the low half.
                row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - depth - bit % 8));
            } else {
                std::uint8_t* px = row.data() + static_cast<std::size_t>(x) * (depth / 8);
                px[0] = static_cast<std::uint8_t>(c);
                px[1] = static_cast<std::uint8_t>(c >> 8);
                px[2] = static_cast<std::uint8_t>(c >> 16);
                if (depth == 32) px[3] = static_cast<std::uint8_t>(c >> 24);
            }
        }
        Append(out, row);
    }
    return out;
}

// One bit per pixel, set where alpha is 0, with the same bottom-up order and 4-byte row padding as
// the colour rows it follows. Pixel x = 9 sets 0x40 in byte 1.
Bytes AndMask(const Picture& p) {
    const std::size_t stride = RowBytes(p.width, 1);
    Bytes out;
    for (int y = p.height - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        for (int x = 0; x < p.width; ++x)
            if ((p.At(x, y) >> 24) == 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        Append(out, row);
    }
    return out;
}

// The reflected CRC-32 that PNG uses, one table lookup per byte. The table is built on the first
// call; no input gives 0.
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

void PutBig32(Bytes& out, std::uint32_t v) {
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// The length counts the data alone, while the checksum covers tag and data; hence start is taken
// after the length is written.
void PngChunk(Bytes& out, const char* tag, const Bytes& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    PutTag(out, tag);
    Append(out, data);
    PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

Bytes Bmp(const Picture& picture, int depth) {
    Bytes dib = Dib(picture, depth, picture.height);
    const std::size_t paletteBytes = depth <= 8 ? PaletteOf(picture, depth).size() * 4 : 0;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(14 + dib.size()));
    Put32(out, 0);
    // Where the pixels begin: file header, info header, then four bytes per palette entry. A
    // two-colour picture gives 14 + 40 + 8 = 62.
    Put32(out, static_cast<std::uint32_t>(14 + 40 + paletteBytes));
    Append(out, dib);
    return out;
}

Bytes IconFile(const std::vector<IconEntry>& entries, bool cursor) {
    Bytes out;
    Put16(out, 0);
    Put16(out, cursor ? 2 : 1);
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    // The images are built before the directory, which must state the size and offset of each.
    std::vector<Bytes> images;
    for (const IconEntry& e : entries) {
        // The height in the header counts the colour rows and the mask rows together.
        Bytes image = Dib(e.picture, e.depth, e.picture.height * 2);
        Append(image, AndMask(e.picture));
        images.push_back(std::move(image));
    }
    // The first image follows the 6-byte header and the 16-byte directory entries: with two
    // entries it starts at 38.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const IconEntry& e = entries[i];
        // The field is one byte wide, and 0 stands for 256.
        out.push_back(static_cast<std::uint8_t>(e.picture.width >= 256 ? 0 : e.picture.width));
        out.push_back(static_cast<std::uint8_t>(e.picture.height >= 256 ? 0 : e.picture.height));
        out.push_back(static_cast<std::uint8_t>(e.depth < 8 ? 1 << e.depth : 0));
        out.push_back(0);
        // These two fields hold the hotspot in a cursor, but the planes and the bit depth in an
        // icon.
        Put16(out, cursor ? static_cast<std::uint32_t>(e.hotX) : 1);
        Put16(out, cursor ? static_cast<std::uint32_t>(e.hotY) : static_cast<std::uint32_t>(e.depth));
        Put32(out, static_cast<std::uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const Bytes& image : images) Append(out, image);
    return out;
}

Bytes AnimatedCursor(const std::vector<Bytes>& frames, const std::vector<AnimationStep>& steps) {
    // True only when step i shows frame i and no frame is left over; a repeated, skipped or
    // reordered frame needs the sequence chunk.
    bool inOrder = steps.size() == frames.size();
    for (std::size_t i = 0; inOrder && i < steps.size(); ++i) inOrder = steps[i].frame == static_cast<int>(i);
    Bytes out;
    PutTag(out, "RIFF");
    Put32(out, 0);
    PutTag(out, "ACON");
    PutTag(out, "anih");
    // The first 36 is the chunk's length, the second the header's own size field, which is counted
    // in it.
    Put32(out, 36);
    Put32(out, 36);
    Put32(out, static_cast<std::uint32_t>(frames.size()));
    Put32(out, static_cast<std::uint32_t>(steps.size()));
    for (int i = 0; i < 4; ++i) Put32(out, 0);  // size, depth and planes: taken from the frames
    // The default display time; the rate chunk below gives one for each step.
    Put32(out, steps.empty() ? 0 : static_cast<std::uint32_t>(steps[0].jiffies));
    Put32(out, inOrder ? 1 : 3);  // frames are icon files; a sequence follows
    PutTag(out, "rate");
    Put32(out, static_cast<std::uint32_t>(4 * steps.size()));
    for (const AnimationStep& s : steps) Put32(out, static_cast<std::uint32_t>(s.jiffies));
    if (!inOrder) {
        PutTag(out, "seq ");
        Put32(out, static_cast<std::uint32_t>(4 * steps.size()));
        for (const AnimationStep& s : steps) Put32(out, static_cast<std::uint32_t>(s.frame));
    }
    PutTag(out, "LIST");
    // Kept as an index, since appending can move the vector's storage.
    const std::size_t listSize = out.size();
    Put32(out, 0);
    PutTag(out, "fram");
    for (const Bytes& frame : frames) {
        PutTag(out, "icon");
        Put32(out, static_cast<std::uint32_t>(frame.size()));
        Append(out, frame);
        // RIFF chunks start at even offsets. The padding byte is left out of the frame's own size
        // but counted in the list's.
        if (frame.size() % 2) out.push_back(0);
    }
    // A size excludes its own field and the tag before it, but includes the "fram" type.
    Put32At(out, listSize, static_cast<std::uint32_t>(out.size() - listSize - 4));
    Put32At(out, 4, static_cast<std::uint32_t>(out.size() - 8));
    return out;
}

Bytes Png(const Picture& picture, int scale) {
    const std::size_t width = static_cast<std::size_t>(picture.width) * scale;
    const std::size_t height = static_cast<std::size_t>(picture.height) * scale;
    Bytes raw;
    for (std::size_t y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (std::size_t x = 0; x < width; ++x) {
            // Integer division repeats pixels: at scale 3, x = 0 to 2 read column 0 and x = 3 to 5
            // read column 1.
            const std::uint32_t c = picture.At(static_cast<int>(x / scale), static_cast<int>(y / scale));
            raw.insert(raw.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)});
        }
    }
    // The zlib header; its two bytes read as one big-endian number must be a multiple of 31.
    Bytes z = {0x78, 0x01};
    // A stored block gives its length in 16 bits, so longer data is split: 100000 bytes become
    // blocks of 65535 and 34465.
    constexpr std::size_t kBlock = 65535;
    for (std::size_t at = 0; at < raw.size() || at == 0; at += kBlock) {
        const std::size_t n = std::min(kBlock, raw.size() - at);
        // Bit 0 marks the last block, and the zero type bits mean stored. The length and its
        // complement follow from the next whole byte.
        z.push_back(at + n >= raw.size() ? 1 : 0);
        Put16(z, static_cast<std::uint32_t>(n));
        Put16(z, static_cast<std::uint32_t>(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (raw.empty()) break;
    }
    // Adler-32 over the uncompressed bytes, filter bytes included. Reducing at each step keeps
    // both sums within 16 bits, so they can be joined into one word.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(z, b << 16 | a);
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    PngChunk(out, "IHDR", header);
    PngChunk(out, "IDAT", z);
    PngChunk(out, "IEND", {});
    return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    // Binary mode keeps newline bytes from being translated. If the file can't be opened, the
    // write does nothing and the result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace resource_files
