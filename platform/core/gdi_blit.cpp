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

// One axis of a stretch: the destination offsets first, first + 1, ... that receive a pixel, and
// for each the source span in bitmap coordinates, cut to the source bitmap. Spans move forward
// with the offset, so the ones that keep a pixel are one run.
struct AxisMap {
    Offset first = 0;
    std::vector<Span> src;
};

AxisMap MapAxis(Offset dstStart, Offset dstSize, Offset dstLow, Offset dstHigh, Offset srcStart, Offset srcSize,
                Offset srcLow, Offset srcHigh, Offset srcToBitmap) {
    AxisMap map;
    Span dst = ClipSpan(dstStart, dstSize, dstLow, dstHigh);
    Span inside = ClipSpan(srcStart, srcSize, srcLow, srcHigh);
    Offset shift = srcStart + srcToBitmap;
    for (Offset i = dst.begin; i < dst.end; ++i) {
        Span s = SourceSpan(i, dstSize, srcSize);
        s.begin = std::max(s.begin, inside.begin);
        s.end = std::min(s.end, inside.end);
        if (s.Empty()) {
            if (map.src.empty()) continue;
            break;
        }
        if (map.src.empty()) map.first = i;
        map.src.push_back(Span{s.begin + shift, s.end + shift});
    }
    return map;
}

bool SameSpan(const Span& a, const Span& b) { return a.begin == b.begin && a.end == b.end; }
bool OnePixel(const Span& s) { return s.end - s.begin == 1; }

// A copy of the source pixels a stretch reads, for a stretch within one bitmap.
struct Snapshot {
    Bitmap copy;
    Offset x0 = 0, y0 = 0;
};

void TakeSnapshot(const Bitmap& src, const AxisMap& cols, const AxisMap& rows, Snapshot* shot) {
    Offset x0 = cols.src.front().begin, x1 = cols.src.back().end;
    Offset y0 = rows.src.front().begin, y1 = rows.src.back().end;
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

// Every destination pixel is the AND of the source pixels that fall on it, which for an
// enlargement is one pixel, repeated.
void Stretch(Bitmap& dst, Offset dstX, Offset dstY, const Bitmap& src, const AxisMap& cols, const AxisMap& rows,
             Offset srcX0, Offset srcY0) {
    bool singleRows = std::all_of(rows.src.begin(), rows.src.end(), OnePixel);
    bool singleColumns = std::all_of(cols.src.begin(), cols.src.end(), OnePixel);
    bool convert = dst.bitsPerPixel < 24 && !(singleRows && singleColumns && HoldsSameColours(src, dst));
    Quantiser quantise(dst);
    std::size_t count = rows.src.size();
    std::vector<std::int32_t> from(count), to(count);  // rows within a source column
    for (std::size_t j = 0; j < count; ++j) {
        from[j] = static_cast<std::int32_t>(rows.src[j].begin - srcY0);
        to[j] = static_cast<std::int32_t>(rows.src[j].end - srcY0);
    }
    std::int32_t r0 = from.front(), r1 = to.back();
    std::vector<std::uint32_t> merged(static_cast<std::size_t>(r1 - r0));  // a span's columns ANDed
    std::vector<std::uint32_t> values(count);
    const std::uint32_t* previous = nullptr;
    const Span* previousSpan = nullptr;
    for (std::size_t c = 0; c < cols.src.size(); ++c) {
        const Span& cs = cols.src[c];
        std::uint32_t* out = Column(dst, dstX + cols.first + static_cast<Offset>(c)) + dstY + rows.first;
        if (previousSpan && SameSpan(*previousSpan, cs)) {
            std::memcpy(out, previous, count * sizeof(std::uint32_t));
            previous = out;
            continue;
        }
        auto columnOf = [&](Offset k) { return src.pixels.data() + (k - srcX0) * src.height; };
        const std::uint32_t* column = columnOf(cs.begin);
        if (!OnePixel(cs)) {
            std::copy(column + r0, column + r1, merged.begin());
            for (Offset k = cs.begin + 1; k < cs.end; ++k) {
                const std::uint32_t* in = columnOf(k) + r0;
                for (std::size_t r = 0; r < merged.size(); ++r) merged[r] &= in[r];
            }
            column = merged.data() - r0;
        }
        std::uint32_t* target = convert ? values.data() : out;
        if (singleRows) {
            for (std::size_t j = 0; j < count; ++j) target[j] = column[from[j]];
        } else {
            for (std::size_t j = 0; j < count; ++j) {
                std::uint32_t v = column[from[j]];
                for (std::int32_t r = from[j] + 1; r < to[j]; ++r) v &= column[r];
                target[j] = v;
            }
        }
        if (convert)
            for (std::size_t j = 0; j < count; ++j) out[j] = quantise(values[j]);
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
    if (cols.src.empty() || rows.src.empty()) return TRUE;
    if (d.bitmap == s.bitmap) {
        Snapshot shot;
        TakeSnapshot(*s.bitmap, cols, rows, &shot);
        Stretch(*d.bitmap, Offset{x} + d.dx, Offset{y} + d.dy, shot.copy, cols, rows, shot.x0, shot.y0);
    } else {
        Stretch(*d.bitmap, Offset{x} + d.dx, Offset{y} + d.dy, *s.bitmap, cols, rows, 0, 0);
    }
    return TRUE;
}

}  // namespace win32
