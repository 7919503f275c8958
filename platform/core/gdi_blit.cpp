// Block transfers between DCs: BitBlt and StretchBlt with SRCCOPY. Both work column by column on
// the column-major stores and touch only the destination pixels inside its clip.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/gdi_state.h"

namespace win32::core::gdi {

namespace {

using Offset = std::int64_t;

struct Span {
    Offset begin;
    Offset end;
    bool Empty() const { return begin >= end; }
};

// Offsets o in [0, size) for which start + o lies in [low, high).
Span ClipSpan(Offset start, Offset size, Offset low, Offset high) {
    return Span{std::max<Offset>(0, low - start), std::min<Offset>(size, high - start)};
}

std::uint32_t* Column(Bitmap& b, Offset x) { return b.pixels.data() + x * b.height; }

void CopyBlock(Bitmap& dst, Offset dstX, Offset dstY, const Bitmap& src, Offset srcX, Offset srcY, Offset columns,
               Offset rows) {
    if (&dst == &src) {
        // One store: walk the columns away from the overlap; memmove handles it within a column.
        bool backwards = dstX > srcX;
        for (Offset n = 0; n < columns; ++n) {
            Offset i = backwards ? columns - 1 - n : n;
            std::memmove(Column(dst, dstX + i) + dstY, Column(dst, srcX + i) + srcY, rows * sizeof(std::uint32_t));
        }
        return;
    }
    if (HoldsSameColours(src, dst)) {
        for (Offset i = 0; i < columns; ++i)
            std::memcpy(Column(dst, dstX + i) + dstY, src.pixels.data() + (srcX + i) * src.height + srcY,
                        rows * sizeof(std::uint32_t));
        return;
    }
    Quantiser quantise(dst);
    for (Offset i = 0; i < columns; ++i) {
        std::uint32_t* out = Column(dst, dstX + i) + dstY;
        const std::uint32_t* in = src.pixels.data() + (srcX + i) * src.height + srcY;
        for (Offset j = 0; j < rows; ++j) out[j] = quantise(in[j]);
    }
}

// The source pixels that fall on destination offset i of an axis scaled from srcSize to
// dstSize: one repeated pixel when enlarging, every pixel mapped onto i when shrinking.
Span SourceSpan(Offset i, Offset dstSize, Offset srcSize) {
    if (dstSize >= srcSize) {
        Offset k = i * srcSize / dstSize;
        return Span{k, k + 1};
    }
    return Span{(i * srcSize + dstSize - 1) / dstSize, ((i + 1) * srcSize + dstSize - 1) / dstSize};
}

// One axis of a stretch: the destination offsets to compute and, for each, the source span in
// bitmap coordinates, cut to the source bitmap.
struct AxisMap {
    Span dst;
    std::vector<Span> src;
};

AxisMap MapAxis(Offset dstStart, Offset dstSize, Offset dstLow, Offset dstHigh, Offset srcStart, Offset srcSize,
                Offset srcLow, Offset srcHigh, Offset srcToBitmap) {
    AxisMap map;
    map.dst = ClipSpan(dstStart, dstSize, dstLow, dstHigh);
    if (map.dst.Empty()) return map;
    Span inside = ClipSpan(srcStart, srcSize, srcLow, srcHigh);
    map.src.reserve(static_cast<std::size_t>(map.dst.end - map.dst.begin));
    for (Offset i = map.dst.begin; i < map.dst.end; ++i) {
        Span s = SourceSpan(i, dstSize, srcSize);
        s.begin = std::max(s.begin, inside.begin);
        s.end = std::min(s.end, inside.end);
        Offset shift = srcStart + srcToBitmap;
        map.src.push_back(Span{s.begin + shift, s.end + shift});
    }
    return map;
}

bool SameSpan(const Span& a, const Span& b) { return a.begin == b.begin && a.end == b.end; }

// A copy of the source pixels a stretch reads, for a stretch within one bitmap.
struct Snapshot {
    Bitmap copy;
    Offset x0 = 0, y0 = 0;
};

void TakeSnapshot(const Bitmap& src, const AxisMap& cols, const AxisMap& rows, Snapshot* shot) {
    Offset x0 = src.width, x1 = 0, y0 = src.height, y1 = 0;
    for (const Span& s : cols.src)
        if (!s.Empty()) x0 = std::min(x0, s.begin), x1 = std::max(x1, s.end);
    for (const Span& s : rows.src)
        if (!s.Empty()) y0 = std::min(y0, s.begin), y1 = std::max(y1, s.end);
    if (x0 >= x1 || y0 >= y1) return;
    shot->copy.width = static_cast<int>(x1 - x0);
    shot->copy.height = static_cast<int>(y1 - y0);
    shot->copy.bitsPerPixel = src.bitsPerPixel;
    shot->copy.palette = src.palette;
    shot->copy.pixels.resize(static_cast<std::size_t>(shot->copy.width) * shot->copy.height);
    for (Offset x = x0; x < x1; ++x)
        std::memcpy(shot->copy.pixels.data() + (x - x0) * shot->copy.height, src.pixels.data() + x * src.height + y0,
                    static_cast<std::size_t>(y1 - y0) * sizeof(std::uint32_t));
    shot->x0 = x0;
    shot->y0 = y0;
}

void Stretch(Bitmap& dst, Offset dstColumnBase, Offset dstRowBase, const Bitmap& src, const AxisMap& cols,
             const AxisMap& rows, Offset srcX0, Offset srcY0) {
    bool repeatsOnly = std::all_of(cols.src.begin(), cols.src.end(), [](const Span& s) { return s.end - s.begin <= 1; }) &&
                       std::all_of(rows.src.begin(), rows.src.end(), [](const Span& s) { return s.end - s.begin <= 1; });
    bool convert = !(repeatsOnly && HoldsSameColours(src, dst)) && dst.bitsPerPixel < 24;
    Quantiser quantise(dst);
    Offset count = rows.dst.end - rows.dst.begin;
    std::vector<std::uint32_t> acc(static_cast<std::size_t>(count));
    std::vector<bool> reached(static_cast<std::size_t>(count));
    for (std::size_t j = 0; j < rows.src.size(); ++j) reached[j] = !rows.src[j].Empty();

    const std::uint32_t* previous = nullptr;
    const Span* previousSpan = nullptr;
    for (std::size_t c = 0; c < cols.src.size(); ++c) {
        const Span& cs = cols.src[c];
        if (cs.Empty()) continue;
        std::uint32_t* out = Column(dst, dstColumnBase + cols.dst.begin + static_cast<Offset>(c)) + dstRowBase +
                             rows.dst.begin;
        if (previousSpan && SameSpan(*previousSpan, cs)) {
            for (Offset j = 0; j < count; ++j)
                if (reached[j]) out[j] = previous[j];
            previous = out;
            continue;
        }
        std::fill(acc.begin(), acc.end(), 0xFFFFFFFFu);
        for (Offset k = cs.begin; k < cs.end; ++k) {
            const std::uint32_t* in = src.pixels.data() + (k - srcX0) * src.height;
            for (Offset j = 0; j < count; ++j) {
                const Span& rs = rows.src[j];
                std::uint32_t v = acc[j];
                for (Offset r = rs.begin; r < rs.end; ++r) v &= in[r - srcY0];
                acc[j] = v;
            }
        }
        for (Offset j = 0; j < count; ++j)
            if (reached[j]) out[j] = convert ? quantise(acc[j]) : acc[j];
        previous = out;
        previousSpan = &cs;
    }
}

}  // namespace

}  // namespace win32::core::gdi

namespace win32 {

using namespace core::gdi;

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    DcView d, s;
    if (rop != SRCCOPY || !ViewOf(dest, &d) || !ViewOf(src, &s) || width < 0 || height < 0) return FALSE;
    if (!d.bitmap || !s.bitmap) return TRUE;
    Span cols = ClipSpan(x, width, d.drawable.left, d.drawable.right);
    Span fromCols = ClipSpan(srcX, width, s.bounds.left, s.bounds.right);
    Span rows = ClipSpan(y, height, d.drawable.top, d.drawable.bottom);
    Span fromRows = ClipSpan(srcY, height, s.bounds.top, s.bounds.bottom);
    Offset i0 = std::max(cols.begin, fromCols.begin), i1 = std::min(cols.end, fromCols.end);
    Offset j0 = std::max(rows.begin, fromRows.begin), j1 = std::min(rows.end, fromRows.end);
    if (i0 >= i1 || j0 >= j1) return TRUE;
    CopyBlock(*d.bitmap, Offset{x} + i0 + d.dx, Offset{y} + j0 + d.dy, *s.bitmap, Offset{srcX} + i0 + s.dx,
              Offset{srcY} + j0 + s.dy, i1 - i0, j1 - j0);
    return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
    if (width == srcWidth && height == srcHeight) return BitBlt(dest, x, y, width, height, src, srcX, srcY, rop);
    DcView d, s;
    if (rop != SRCCOPY || !ViewOf(dest, &d) || !ViewOf(src, &s) || width < 0 || height < 0 || srcWidth < 0 ||
        srcHeight < 0)
        return FALSE;
    if (!d.bitmap || !s.bitmap || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return TRUE;
    AxisMap cols = MapAxis(x, width, d.drawable.left, d.drawable.right, srcX, srcWidth, s.bounds.left,
                           s.bounds.right, s.dx);
    AxisMap rows = MapAxis(y, height, d.drawable.top, d.drawable.bottom, srcY, srcHeight, s.bounds.top,
                           s.bounds.bottom, s.dy);
    if (cols.dst.Empty() || rows.dst.Empty()) return TRUE;
    if (d.bitmap == s.bitmap) {
        Snapshot shot;
        TakeSnapshot(*s.bitmap, cols, rows, &shot);
        if (shot.copy.pixels.empty()) return TRUE;
        Stretch(*d.bitmap, Offset{x} + d.dx, Offset{y} + d.dy, shot.copy, cols, rows, shot.x0, shot.y0);
    } else {
        Stretch(*d.bitmap, Offset{x} + d.dx, Offset{y} + d.dy, *s.bitmap, cols, rows, 0, 0);
    }
    return TRUE;
}

}  // namespace win32
