// GetDIBits: a bitmap's rows in the BI_RGB form of 16, 24 or 32 bits per pixel.
#include <algorithm>
#include <cstring>

#include "platform/core/gdi/internal.h"
#include "platform/core/gdi/state.h"

namespace win32::core::gdi {

namespace {

// The column-major store is turned into rows a square at a time, so both sides stay in cache.
constexpr int kTile = 64;

struct RowLayout {
    BYTE* bits;
    std::int64_t stride;
    int firstScan;  // the scan line that the buffer's first row holds
    int height;
    bool topDown;
    BYTE* RowOf(int y) const {
        int scan = topDown ? y : height - 1 - y;
        return bits + (scan - firstScan) * stride;
    }
};

// One pixel in its DIB form. Wide writes a whole 32-bit word, which for 24 bits also sets the next
// pixel's first byte: only for a pixel whose right neighbour is written after it.
template <int Depth, bool Wide>
void PutPixel(BYTE* p, COLORREF c) {
    if constexpr (Depth == 16) {
        auto w = static_cast<std::uint16_t>(FiveBitsOf(c) << 10 | FiveBitsOf(c >> 8) << 5 | FiveBitsOf(c >> 16));
        std::memcpy(p, &w, 2);
    } else if constexpr (Depth == 32) {
        std::uint32_t bgr = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
        std::memcpy(p, &bgr, 4);
    } else {
        std::uint32_t bgr = __builtin_bswap32(c & 0xFFFFFF) >> 8;
        if constexpr (Wide) {
            std::memcpy(p, &bgr, 4);
        } else {
            p[0] = static_cast<BYTE>(bgr);
            p[1] = static_cast<BYTE>(bgr >> 8);
            p[2] = static_cast<BYTE>(bgr >> 16);
        }
    }
}

// Rows y0 .. y1 - 1 of the bitmap into their places in the buffer, a square tile at a time: the
// tile's column pieces are read in order into a local copy, whose rows are then written out.
template <int Depth>
void WriteRows(const Bitmap& bitmap, const RowLayout& layout, int y0, int y1) {
    constexpr int bytes = Depth / 8;
    const int width = bitmap.width;
    std::uint32_t tile[kTile][kTile];
    for (int ty = y0; ty < y1; ty += kTile) {
        int rows = std::min(kTile, y1 - ty);
        for (int tx = 0; tx < width; tx += kTile) {
            int n = std::min(kTile, width - tx);
            for (int i = 0; i < n; ++i) {
                const std::uint32_t* column = bitmap.pixels.data() + static_cast<std::size_t>(tx + i) * bitmap.height + ty;
                for (int j = 0; j < rows; ++j) tile[j][i] = column[j];
                // The next tile's column pieces lie far apart, beyond what the hardware foresees.
                if (tx + kTile + i < width)
                    for (int j = 0; j < rows; j += 16) __builtin_prefetch(column + std::size_t{kTile} * bitmap.height + j);
            }
            int wide = tx + n == width ? n - 1 : n;  // a row's last pixel must not spill into the padding
            for (int j = 0; j < rows; ++j) {
                BYTE* out = layout.RowOf(ty + j) + std::int64_t{tx} * bytes;
                for (int i = 0; i < wide; ++i) PutPixel<Depth, true>(out + i * bytes, tile[j][i]);
                for (int i = wide; i < n; ++i) PutPixel<Depth, false>(out + i * bytes, tile[j][i]);
            }
        }
    }
    std::int64_t pixelBytes = std::int64_t{width} * bytes;
    for (int y = y0; y < y1; ++y) {
        BYTE* row = layout.RowOf(y);
        std::memset(row + pixelBytes, 0, static_cast<std::size_t>(layout.stride - pixelBytes));
    }
}

void FillHeader(const Bitmap& bitmap, BITMAPINFOHEADER& header) {
    int depth = header.biBitCount ? header.biBitCount : bitmap.bitsPerPixel;
    header.biWidth = bitmap.width;
    header.biHeight = header.biHeight < 0 ? -bitmap.height : bitmap.height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(depth);
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(DibRowBytes(bitmap.width, depth) * bitmap.height);
    header.biXPelsPerMeter = 0;
    header.biYPelsPerMeter = 0;
    header.biClrUsed = 0;
    header.biClrImportant = 0;
}

}  // namespace

}  // namespace win32::core::gdi

namespace win32 {

using namespace core;
using namespace core::gdi;

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
    const Bitmap* b = BitmapOf(bitmap);
    if (!DcOf(hdc) || !b || !info || usage != DIB_RGB_COLORS || b->selectedCount > 0) return 0;
    BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    if (!bits) {
        if (header.biBitCount && !IsSupportedDepth(header.biBitCount)) return 0;
        FillHeader(*b, header);
        return 1;
    }
    int depth = header.biBitCount;
    bool topDown = header.biHeight < 0;
    std::int64_t dibHeight = topDown ? -std::int64_t{header.biHeight} : header.biHeight;
    if ((depth != 16 && depth != 24 && depth != 32) || header.biCompression != BI_RGB || header.biWidth != b->width ||
        dibHeight != b->height || start >= static_cast<UINT>(b->height))
        return 0;
    int count = static_cast<int>(std::min<std::int64_t>(lines, b->height - std::int64_t{start}));
    if (count <= 0) return 0;
    RowLayout layout{static_cast<BYTE*>(bits), DibRowBytes(b->width, depth), static_cast<int>(start), b->height,
                     topDown};
    int first = static_cast<int>(start), last = first + count;  // scan lines
    int y0 = topDown ? first : b->height - last, y1 = topDown ? last : b->height - first;
    switch (depth) {
    case 16: WriteRows<16>(*b, layout, y0, y1); break;
    case 24: WriteRows<24>(*b, layout, y0, y1); break;
    default: WriteRows<32>(*b, layout, y0, y1); break;
    }
    return count;
}

}  // namespace win32
