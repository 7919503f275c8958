#include "platform/core/codecs/bmp_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace win32::core {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
// OS/2 2.x headers are any prefix of 16 to 64 bytes of one layout whose first 40 bytes match the
// Windows header; the fields a short header leaves out read as zero.
constexpr std::uint32_t kOs2MinHeaderSize = 16;
constexpr std::uint32_t kOs2MaxHeaderSize = 64;
constexpr std::size_t kMaskBytes = 12;

enum Family : unsigned { kCore = 1, kOs2 = 2, kWindows = 4 };

struct WindowsHeader {
    std::uint32_t size;
    bool masksInside;
};
constexpr WindowsHeader kWindowsHeaders[] = {{40, false}, {52, true}, {56, true}, {108, true}, {124, true}};

// What each header family may declare. OS/2 compression 3 and 4 are Huffman and RLE24, which
// the platform does not read; only Windows headers know BI_BITFIELDS.
struct Format {
    std::uint16_t bitCount;
    std::uint32_t compression;
    unsigned families;
};
constexpr Format kFormats[] = {
    {1, BI_RGB, kCore | kOs2 | kWindows},   {4, BI_RGB, kCore | kOs2 | kWindows},
    {8, BI_RGB, kCore | kOs2 | kWindows},   {24, BI_RGB, kCore | kOs2 | kWindows},
    {16, BI_RGB, kOs2 | kWindows},          {32, BI_RGB, kOs2 | kWindows},
    {4, BI_RLE4, kOs2 | kWindows},          {8, BI_RLE8, kOs2 | kWindows},
    {16, BI_BITFIELDS, kWindows},           {32, BI_BITFIELDS, kWindows},
};

using Masks = std::array<std::uint32_t, 3>;  // red, green, blue
constexpr Masks kDefault16 = {0x7C00, 0x03E0, 0x001F};
constexpr Masks kDefault32 = {0xFF0000, 0x00FF00, 0x0000FF};

std::uint32_t U16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
constexpr COLORREF Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; }

struct Header {
    unsigned family = 0;
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative: rows stored top row first
    std::uint32_t planes = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    bool masksInside = false;
    Masks masks{};
};

bool ReadHeader(const std::uint8_t* data, std::size_t size, Header* h) {
    if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') return false;
    const std::uint8_t* p = data + kFileHeaderSize;
    h->size = U32(p);
    if (h->size > size - kFileHeaderSize) return false;
    if (h->size == kCoreHeaderSize) {
        h->family = kCore;
        h->width = U16(p + 4);
        h->height = U16(p + 6);
        h->planes = U16(p + 8);
        h->bitCount = U16(p + 10);
        return true;
    }
    const auto* known = std::find_if(std::begin(kWindowsHeaders), std::end(kWindowsHeaders),
                                     [&](const WindowsHeader& w) { return w.size == h->size; });
    const bool windows = known != std::end(kWindowsHeaders);
    if (!windows && (h->size < kOs2MinHeaderSize || h->size > kOs2MaxHeaderSize)) return false;
    std::uint8_t f[kOs2MaxHeaderSize] = {};
    std::memcpy(f, p, std::min(h->size, kOs2MaxHeaderSize));
    h->family = windows ? kWindows : kOs2;
    h->width = static_cast<std::int32_t>(U32(f + 4));
    h->height = static_cast<std::int32_t>(U32(f + 8));
    h->planes = U16(f + 12);
    h->bitCount = U16(f + 14);
    h->compression = U32(f + 16);
    h->sizeImage = U32(f + 20);
    h->colorsUsed = U32(f + 32);
    h->masksInside = windows && known->masksInside;
    h->masks = {U32(f + 40), U32(f + 44), U32(f + 48)};
    return true;
}

bool KnownFormat(const Header& h) {
    return std::any_of(std::begin(kFormats), std::end(kFormats), [&](const Format& f) {
        return f.bitCount == h.bitCount && f.compression == h.compression && (f.families & h.family);
    });
}

// One colour channel of a packed pixel: a contiguous run of bits, expanded to 0..255 rounded
// to nearest. An empty mask gives a channel that is always 0.
class Channel {
public:
    bool Set(std::uint32_t mask) {
        shift_ = mask ? std::countr_zero(mask) : 0;
        max_ = mask >> shift_;
        if (max_ & (max_ + 1)) return false;
        table_.clear();
        if (max_ <= 0xFFFF)
            for (std::uint32_t v = 0; v <= max_; ++v) table_.push_back(static_cast<std::uint8_t>(Expand(v)));
        return true;
    }
    std::uint32_t operator()(std::uint32_t raw) const {
        std::uint32_t v = (raw >> shift_) & max_;
        return table_.empty() ? Expand(v) : table_[v];
    }

private:
    std::uint32_t Expand(std::uint32_t v) const {
        return max_ ? static_cast<std::uint32_t>((std::uint64_t{v} * 255 + max_ / 2) / max_) : 0;
    }
    unsigned shift_ = 0;
    std::uint32_t max_ = 0;
    std::vector<std::uint8_t> table_;
};

// Image rows as they lie in a file's bytes: row y at top + (y - first) * step.
struct RowBand {
    const std::uint8_t* top;
    std::ptrdiff_t step;
    int first;
    int count;
};

// Rows meet columns in square tiles: a tile's rows are read into a local transposed copy, whose
// columns then go to the store as runs. Each tile touches a few dozen pages of the store, not one
// per column of the image, so the page walk stays short on 4 KB pages as on huge ones.
constexpr int kTile = 64;

template <class Fetch>
void StoreRows(const RowBand& band, Bitmap& b, Fetch fetch) {
    const std::size_t height = static_cast<std::size_t>(b.height);
    alignas(64) std::uint32_t tile[kTile][kTile];
    for (int t0 = 0; t0 < band.count; t0 += kTile) {
        const int rows = std::min(kTile, band.count - t0);
        for (int x0 = 0; x0 < b.width; x0 += kTile) {
            const int columns = std::min(kTile, b.width - x0);
            for (int t = 0; t < rows; ++t) {
                const std::uint8_t* row = band.top + (t0 + t) * band.step;
                for (int i = 0; i < columns; ++i) tile[i][t] = fetch(row, x0 + i);
            }
            std::uint32_t* column = b.pixels.data() + static_cast<std::size_t>(x0) * height + band.first + t0;
            for (int i = 0; i < columns; ++i, column += height)
                std::memcpy(column, tile[i], static_cast<std::size_t>(rows) * sizeof(std::uint32_t));
        }
    }
}

// Where an uncompressed file keeps its rows.
struct RowsInFile {
    std::size_t offset;
    std::size_t stride;
    bool topDown;
};

// Reads the rows a band at a time in file order, each band stored before the next is read.
template <class Fetch>
bool StoreBands(BmpSource& source, const RowsInFile& file, Bitmap& b, Fetch fetch) {
    std::size_t perBand = std::max<std::size_t>(1, kBmpBandBytes / file.stride);
    if (perBand > kTile) perBand -= perBand % kTile;  // whole tiles wherever possible
    const int bandRows = static_cast<int>(std::min<std::size_t>(perBand, static_cast<std::size_t>(b.height)));
    const auto stride = static_cast<std::ptrdiff_t>(file.stride);
    for (int first = 0; first < b.height; first += bandRows) {
        const int count = std::min(bandRows, b.height - first);
        const std::uint8_t* rows = source.Read(file.offset + first * file.stride, count * file.stride);
        if (!rows) return false;
        StoreRows(file.topDown ? RowBand{rows, stride, first, count}
                               : RowBand{rows + (count - 1) * stride, -stride, b.height - first - count, count},
                  b, fetch);
    }
    return true;
}

using Lut = std::array<COLORREF, 256>;

// Calls use with the fetch of pixel x from a row of palette indices.
template <class Use>
auto WithIndexFetch(unsigned bitCount, const Lut& lut, Use use) {
    switch (bitCount) {
    case 1: return use([&](const std::uint8_t* r, int x) { return lut[(r[x >> 3] >> (7 - (x & 7))) & 1]; });
    case 4: return use([&](const std::uint8_t* r, int x) { return lut[(r[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF]; });
    default: return use([&](const std::uint8_t* r, int x) { return lut[r[x]]; });
    }
}

// The three channels of a 16- or 32-bit pixel; false for masks the platform rejects.
struct PackedFormat {
    Channel red, green, blue;
    bool Set(unsigned bitCount, const Masks& masks) {
        if (bitCount == 16 && std::any_of(masks.begin(), masks.end(), [](std::uint32_t m) { return m > 0xFFFF; }))
            return false;
        return red.Set(masks[0]) && green.Set(masks[1]) && blue.Set(masks[2]);
    }
    COLORREF operator()(std::uint32_t raw) const { return Rgb(red(raw), green(raw), blue(raw)); }
};

// Calls use with the fetch of pixel x from a row of 16, 24 or 32-bit pixels.
template <class Use>
auto WithPackedFetch(unsigned bitCount, const Masks& masks, const PackedFormat& format, Use use) {
    if (bitCount == 24)
        return use([](const std::uint8_t* r, int x) {
            const std::uint8_t* p = r + 3 * x;
            return Rgb(p[2], p[1], p[0]);
        });
    if (bitCount == 32 && masks == kDefault32)
        return use([](const std::uint8_t* r, int x) {
            const std::uint32_t v = U32(r + 4 * x);
            return (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16;
        });
    if (bitCount == 16) {
        std::vector<COLORREF> table(0x10000);
        for (std::uint32_t raw = 0; raw < table.size(); ++raw) table[raw] = format(raw);
        return use([&](const std::uint8_t* r, int x) { return table[U16(r + 2 * x)]; });
    }
    return use([&](const std::uint8_t* r, int x) { return format(U32(r + 4 * x)); });
}

// Draws RLE4 or RLE8 straight into the pixel store, rows in file order from the bottom. Pixels
// that no run reaches (skipped by a delta, an early end of line or end of bitmap) keep index 0, as
// they do in the zero-filled pixel buffer the platform decodes into. Runs are clipped at the end
// of their row, since common encoders pad every row's runs to a 4-byte width; a run that starts
// above the last row ends the decode.
bool DrawRle(const std::uint8_t* p, const std::uint8_t* end, bool fourBit, const Lut& lut, Bitmap& b) {
    const int width = b.width;
    const int height = b.height;
    b.pixels.assign(static_cast<std::size_t>(width) * height, lut[0]);
    int x = 0;
    int row = 0;
    auto nibble = [](std::uint8_t byte, int i) -> std::uint8_t { return i & 1 ? byte & 0xF : byte >> 4; };
    auto put = [&](int i, std::uint32_t colour) {
        b.pixels[static_cast<std::size_t>(x + i) * height + (height - 1 - row)] = colour;
    };
    for (;;) {
        if (end - p < 2) return false;
        const int count = p[0];
        const int code = p[1];
        p += 2;
        if (count > 0) {
            if (row >= height) return true;
            const int drawn = std::min(count, width - x);
            for (int i = 0; i < drawn; ++i) put(i, lut[fourBit ? nibble(static_cast<std::uint8_t>(code), i) : code]);
            x += drawn;
            continue;
        }
        switch (code) {
        case 0:  // end of line
            x = 0;
            if (++row > height) return false;
            break;
        case 1:  // end of bitmap
            return true;
        case 2:  // delta: right and up
            if (end - p < 2) return false;
            x += p[0];
            row += p[1];
            p += 2;
            if (x > width || row > height) return false;
            break;
        default: {  // absolute run, padded to a 16-bit boundary
            const std::ptrdiff_t bytes = fourBit ? (code + 1) / 2 : code;
            const std::ptrdiff_t padded = (bytes + 1) & ~std::ptrdiff_t{1};
            if (end - p < padded) return false;
            if (row >= height) return true;
            const int drawn = std::min(code, width - x);
            for (int i = 0; i < drawn; ++i) put(i, lut[fourBit ? nibble(p[i / 2], i) : p[i]]);
            x += drawn;
            p += padded;
            break;
        }
        }
    }
}

// Every header field, mask and palette entry the decoder reads lies in the file's first bytes:
// the largest (V5) header, masks and a full colour table.
constexpr std::size_t kHeadBytes = kFileHeaderSize + 124 + kMaskBytes + 256 * 4;

class MemorySource final : public BmpSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Size() const override { return size_; }
    const std::uint8_t* Read(std::size_t offset, std::size_t) override { return data_ + offset; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

bool Decode(BmpSource& source, Bitmap* out) {
    // Sizes are checked against the whole file, reads stay within its head.
    const std::size_t size = source.Size();
    const std::uint8_t* data = source.Read(0, std::min(size, kHeadBytes));
    Header h;
    if (!data || !ReadHeader(data, size, &h) || h.planes != 1 || !KnownFormat(h)) return false;
    const bool rle = h.compression == BI_RLE4 || h.compression == BI_RLE8;
    const bool topDown = h.height < 0;
    const std::int64_t width = h.width;
    const std::int64_t height = topDown ? -h.height : h.height;
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        width * height > kMaxBitmapPixels || (topDown && rle))
        return false;

    std::size_t tableStart = kFileHeaderSize + h.size;
    Masks masks = h.bitCount == 16 ? kDefault16 : kDefault32;
    if (h.compression == BI_BITFIELDS) {
        if (h.masksInside) {
            masks = h.masks;
        } else {
            if (size - tableStart < kMaskBytes) return false;
            masks = {U32(data + tableStart), U32(data + tableStart + 4), U32(data + tableStart + 8)};
            tableStart += kMaskBytes;
        }
    }
    const std::size_t fullPalette = h.bitCount <= 8 ? std::size_t{1} << h.bitCount : 0;
    const std::size_t paletteSize = h.colorsUsed == 0 || h.colorsUsed > fullPalette ? fullPalette : h.colorsUsed;
    const std::size_t entryBytes = h.family == kCore ? 3 : 4;
    const std::size_t offBits = U32(data + 10);
    if (offBits > size || offBits < tableStart + paletteSize * entryBytes) return false;
    PackedFormat packed;
    if ((h.bitCount == 16 || h.bitCount == 32) && !packed.Set(h.bitCount, masks)) return false;

    Bitmap b;
    b.width = static_cast<int>(width);
    b.height = static_cast<int>(height);
    b.bitsPerPixel = static_cast<int>(h.bitCount);
    if (h.bitCount == 16) b.masks = masks;
    Lut lut{};  // indices beyond a short palette read as black
    for (std::size_t i = 0; i < paletteSize; ++i) {
        const std::uint8_t* e = data + tableStart + i * entryBytes;
        lut[i] = Rgb(e[2], e[1], e[0]);
        b.palette.push_back(lut[i]);
    }

    std::size_t available = size - offBits;
    const std::size_t pixelCount = static_cast<std::size_t>(width * height);
    if (rle) {
        if (h.sizeImage != 0) {
            if (h.sizeImage > available) return false;
            available = h.sizeImage;
        }
        const std::uint8_t* bits = source.Read(offBits, available);
        if (!bits) return false;
        if (!DrawRle(bits, bits + available, h.compression == BI_RLE4, lut, b)) return false;
    } else {
        const std::int64_t stride = (width * h.bitCount + 31) / 32 * 4;
        if (static_cast<std::uint64_t>(stride * height) > available) return false;
        const RowsInFile file{offBits, static_cast<std::size_t>(stride), topDown};
        b.pixels.AllocateForOverwrite(pixelCount);
        auto store = [&](auto fetch) { return StoreBands(source, file, b, fetch); };
        if (!(h.bitCount <= 8 ? WithIndexFetch(h.bitCount, lut, store) : WithPackedFetch(h.bitCount, masks, packed, store)))
            return false;
    }
    *out = std::move(b);
    return true;
}

}  // namespace

bool DecodeBmp(BmpSource& source, Bitmap* out) {
    if (!out) return false;
    try {
        return Decode(source, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool DecodeBmp(const std::uint8_t* data, std::size_t size, Bitmap* out) {
    if (!data) return false;
    MemorySource source(data, size);
    return DecodeBmp(source, out);
}

}  // namespace win32::core
