// Block transfers between DCs: BitBlt and StretchBlt with SRCCOPY. Both touch only the destination
// pixels inside its clip, and move whole lines of the stores wherever both lie the same way.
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

// Pixels (i, j) of a block of a store, i to the right and j downwards.
struct Block {
    std::uint32_t* at;
    std::ptrdiff_t xs, ys;
};

Block BlockAt(Bitmap& b, Offset x, Offset y) {
    return Block{b.pixels.data() + x * b.XStride() + y * b.YStride(), b.XStride(), b.YStride()};
}

using V4 = std::uint32_t __attribute__((vector_size(16)));

V4 Load4(const std::uint32_t* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void Store4(std::uint32_t* p, V4 v) { std::memcpy(p, &v, sizeof v); }

// out line j, pixel i = in line i, pixel j, for n lines of m pixels: a store of columns into one
// of rows or back. Tiles of 16 x 16 keep both sides' lines in the cache; 4 x 4 steps in registers.
void Transpose(std::uint32_t* out, std::ptrdiff_t outLine, const std::uint32_t* in, std::ptrdiff_t inLine, Offset n,
               Offset m) {
    constexpr Offset kTile = 16;
    for (Offset i0 = 0; i0 < n; i0 += kTile) {
        Offset i1 = std::min(n, i0 + kTile);
        for (Offset j0 = 0; j0 < m; j0 += kTile) {
            Offset j1 = std::min(m, j0 + kTile);
            Offset i = i0;
            for (; i + 4 <= i1; i += 4) {
                Offset j = j0;
                for (; j + 4 <= j1; j += 4) {
                    V4 r0 = Load4(in + i * inLine + j), r1 = Load4(in + (i + 1) * inLine + j);
                    V4 r2 = Load4(in + (i + 2) * inLine + j), r3 = Load4(in + (i + 3) * inLine + j);
                    V4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5), t1 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
                    V4 t2 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5), t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
                    Store4(out + j * outLine + i, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
                    Store4(out + (j + 1) * outLine + i, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
                    Store4(out + (j + 2) * outLine + i, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
                    Store4(out + (j + 3) * outLine + i, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
                }
                for (; j < j1; ++j)
                    for (Offset k = i; k < i + 4; ++k) out[j * outLine + k] = in[k * inLine + j];
            }
            for (; i < i1; ++i)
                for (Offset j = j0; j < j1; ++j) out[j * outLine + i] = in[i * inLine + j];
        }
    }
}

// Copies a block of columns x rows pixels, converting to the destination's format when the
// source holds colours it lacks. Within one store, lines are walked away from the overlap.
void CopyPixels(Block dst, const Block& src, Offset columns, Offset rows, Quantiser* convert) {
    if (convert) {
        for (Offset i = 0; i < columns; ++i)
            for (Offset j = 0; j < rows; ++j) dst.at[i * dst.xs + j * dst.ys] = (*convert)(src.at[i * src.xs + j * src.ys]);
        return;
    }
    bool columnLines = dst.ys == 1 && src.ys == 1;
    if (columnLines || (dst.xs == 1 && src.xs == 1)) {
        Offset lines = columnLines ? columns : rows;
        Offset length = columnLines ? rows : columns;
        std::ptrdiff_t dstStep = columnLines ? dst.xs : dst.ys, srcStep = columnLines ? src.xs : src.ys;
        bool backwards = dst.at > src.at;
        for (Offset n = 0; n < lines; ++n) {
            Offset k = backwards ? lines - 1 - n : n;
            std::memmove(dst.at + k * dstStep, src.at + k * srcStep, static_cast<std::size_t>(length) * sizeof(std::uint32_t));
        }
        return;
    }
    if (src.ys == 1 && dst.xs == 1) {
        Transpose(dst.at, dst.ys, src.at, src.xs, columns, rows);
        return;
    }
    Transpose(dst.at, dst.xs, src.at, src.ys, rows, columns);
}

void CopyBlock(Bitmap& dst, Offset dstX, Offset dstY, Bitmap& src, Offset srcX, Offset srcY, Offset columns,
               Offset rows) {
    if (HoldsSameColours(src, dst)) {
        CopyPixels(BlockAt(dst, dstX, dstY), BlockAt(src, srcX, srcY), columns, rows, nullptr);
    } else {
        Quantiser quantise(dst);
        CopyPixels(BlockAt(dst, dstX, dstY), BlockAt(src, srcX, srcY), columns, rows, &quantise);
    }
    MarkWritten(dst);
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

// True when destination row j takes exactly source rows 2j and 2j + 1 after the first: a halving.
bool PairedRows(const AxisMap& rows) {
    for (std::size_t j = 0; j < rows.src.size(); ++j)
        if (rows.src[j].begin != rows.src.front().begin + 2 * static_cast<Offset>(j) ||
            rows.src[j].end != rows.src[j].begin + 2)
            return false;
    return true;
}

// The source pixels a stretch reads, as columns: the source itself when it is laid out so, else
// a copy of the part it reads, whose pixel (0, 0) is source pixel (x0, y0).
struct ColumnSource {
    const Bitmap* bitmap;
    Offset x0 = 0, y0 = 0;
    Bitmap copy;
};

void ReadAsColumns(Bitmap& src, const AxisMap& cols, const AxisMap& rows, ColumnSource* out) {
    out->bitmap = &src;
    if (src.layout == PixelLayout::Columns) return;
    out->x0 = cols.src.front().begin;
    out->y0 = rows.src.front().begin;
    Bitmap& copy = out->copy;
    copy.width = static_cast<int>(cols.src.back().end - out->x0);
    copy.height = static_cast<int>(rows.src.back().end - out->y0);
    copy.pixels.resize(static_cast<std::size_t>(copy.width) * copy.height);
    CopyPixels(BlockAt(copy, 0, 0), BlockAt(src, out->x0, out->y0), copy.width, copy.height, nullptr);
    out->bitmap = &copy;
}

// Every pixel of the block is the AND of the source pixels that fall on it, which for an
// enlargement is one pixel, repeated. The block holds the destination's pixels that receive one.
void Stretch(Bitmap& block, const ColumnSource& source, const AxisMap& cols, const AxisMap& rows) {
    const Bitmap& src = *source.bitmap;
    std::size_t count = rows.src.size();
    block.width = static_cast<int>(cols.src.size());
    block.height = static_cast<int>(count);
    block.pixels.resize(cols.src.size() * count);
    bool singleRows = std::all_of(rows.src.begin(), rows.src.end(), OnePixel);
    bool pairedRows = PairedRows(rows);
    std::vector<std::int32_t> from(count), to(count);  // rows within a source column
    for (std::size_t j = 0; j < count; ++j) {
        from[j] = static_cast<std::int32_t>(rows.src[j].begin - source.y0);
        to[j] = static_cast<std::int32_t>(rows.src[j].end - source.y0);
    }
    std::int32_t r0 = from.front(), r1 = to.back();
    std::vector<std::uint32_t> merged(static_cast<std::size_t>(r1 - r0));  // a span's columns ANDed
    auto columnOf = [&](Offset k) { return src.pixels.data() + (k - source.x0) * src.height; };
    for (std::size_t c = 0; c < cols.src.size(); ++c) {
        const Span& cs = cols.src[c];
        std::uint32_t* out = block.pixels.data() + c * count;
        if (c > 0 && SameSpan(cols.src[c - 1], cs)) {
            std::memcpy(out, out - count, count * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* column = columnOf(cs.begin);
        if (pairedRows && cs.end - cs.begin == 2) {
            const std::uint32_t* a = column + r0;
            const std::uint32_t* b = columnOf(cs.begin + 1) + r0;
            for (std::size_t j = 0; j < count; ++j) out[j] = a[2 * j] & a[2 * j + 1] & b[2 * j] & b[2 * j + 1];
            continue;
        }
        if (!OnePixel(cs)) {
            std::copy(column + r0, column + r1, merged.begin());
            for (Offset k = cs.begin + 1; k < cs.end; ++k) {
                const std::uint32_t* in = columnOf(k) + r0;
                for (std::size_t r = 0; r < merged.size(); ++r) merged[r] &= in[r];
            }
            column = merged.data() - r0;
        }
        if (singleRows) {
            for (std::size_t j = 0; j < count; ++j) out[j] = column[from[j]];
        } else {
            for (std::size_t j = 0; j < count; ++j) {
                std::uint32_t v = column[from[j]];
                for (std::int32_t r = from[j] + 1; r < to[j]; ++r) v &= column[r];
                out[j] = v;
            }
        }
    }
}

// What a stretch computed from a source in a state it still has needs no computing again: a
// repainted canvas stretches the same image into the same place on every paint.
struct StretchKey {
    const Bitmap* src = nullptr;
    std::uint64_t version = 0;
    Offset x, y, width, height, srcX, srcY, srcWidth, srcHeight;
    Offset drawLeft, drawTop, drawRight, drawBottom;
    Offset boundsLeft, boundsTop, boundsRight, boundsBottom;
    int dx, dy;
    bool operator==(const StretchKey&) const = default;
};

struct StretchCache {
    StretchKey key;
    bool valid = false;
    Offset firstColumn = 0, firstRow = 0;
    Bitmap block;  // 32 bits per pixel: an AND of palette colours need not be one of them
};

// Blocks larger than a big window's are made again on each call rather than kept.
constexpr std::size_t kMaxKeptPixels = std::size_t{1} << 23;

StretchCache& LastStretch() {
    static StretchCache cache;
    return cache;
}

}  // namespace

void ForgetStretches() { LastStretch() = StretchCache{}; }

}  // namespace win32::core::gdi

namespace win32 {

using namespace core;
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
    StretchKey key{s.bitmap,          CurrentVersion(*s.bitmap), x,
                   y,                 width,                     height,
                   srcX,              srcY,                      srcWidth,
                   srcHeight,         d.drawable.left,           d.drawable.top,
                   d.drawable.right,  d.drawable.bottom,         s.bounds.left,
                   s.bounds.top,      s.bounds.right,            s.bounds.bottom,
                   s.dx,              s.dy};
    StretchCache& cache = LastStretch();
    if (!cache.valid || !(cache.key == key)) {
        AxisMap cols = MapAxis(x, width, d.drawable.left, d.drawable.right, srcX, srcWidth, s.bounds.left,
                               s.bounds.right, s.dx);
        AxisMap rows = MapAxis(y, height, d.drawable.top, d.drawable.bottom, srcY, srcHeight, s.bounds.top,
                               s.bounds.bottom, s.dy);
        if (cols.src.empty() || rows.src.empty()) return TRUE;
        cache.valid = false;
        ColumnSource source;
        ReadAsColumns(*s.bitmap, cols, rows, &source);
        Stretch(cache.block, source, cols, rows);
        cache.firstColumn = cols.first;
        cache.firstRow = rows.first;
        cache.key = key;
        cache.valid = true;
    }
    CopyBlock(*d.bitmap, Offset{x} + cache.firstColumn + d.dx, Offset{y} + cache.firstRow + d.dy, cache.block, 0, 0,
              cache.block.width, cache.block.height);
    if (cache.block.pixels.size() > kMaxKeptPixels) ForgetStretches();
    return TRUE;
}

}  // namespace win32
