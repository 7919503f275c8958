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

// Four lines of four pixels become four lines of what were their columns.
void Transpose4(V4 r[4]) {
    V4 t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5), t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
    V4 t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5), t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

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
                    V4 r[4] = {Load4(in + i * inLine + j), Load4(in + (i + 1) * inLine + j),
                               Load4(in + (i + 2) * inLine + j), Load4(in + (i + 3) * inLine + j)};
                    Transpose4(r);
                    for (int k = 0; k < 4; ++k) Store4(out + (j + k) * outLine + i, r[k]);
                }
                for (; j < j1; ++j)
                    for (Offset k = i; k < i + 4; ++k) out[j * outLine + k] = in[k * inLine + j];
            }
            for (; i < i1; ++i)
                for (Offset j = j0; j < j1; ++j) out[j * outLine + i] = in[i * inLine + j];
        }
    }
}

// A library call costs more than a short line itself, which is what a checker tile's rows are.
void CopyLine(std::uint32_t* to, const std::uint32_t* from, Offset length) {
    constexpr Offset kShort = 64;
    bool apart = to + length <= from || from + length <= to;
    if (length > kShort || !apart) {
        std::memmove(to, from, static_cast<std::size_t>(length) * sizeof(std::uint32_t));
        return;
    }
    for (Offset i = 0; i < length; ++i) to[i] = from[i];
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
            CopyLine(dst.at + k * dstStep, src.at + k * srcStep, length);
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

// True when destination offset j takes exactly source pixels 2j and 2j + 1 after the first: a halving.
bool Paired(const AxisMap& axis) {
    for (std::size_t j = 0; j < axis.src.size(); ++j)
        if (axis.src[j].begin != axis.src.front().begin + 2 * static_cast<Offset>(j) ||
            axis.src[j].end != axis.src[j].begin + 2)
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
    copy.pixels.AllocateForOverwrite(static_cast<std::size_t>(copy.width) * copy.height);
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
    block.pixels.AllocateForOverwrite(cols.src.size() * count);
    bool singleRows = std::all_of(rows.src.begin(), rows.src.end(), OnePixel);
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

// A halving, in one pass: every pixel the AND of a 2 x 2 block, four by four pixels at a time,
// laid out as the block is.
void Halve(Bitmap& block, const ColumnSource& source, const AxisMap& cols, const AxisMap& rows) {
    const Bitmap& src = *source.bitmap;
    Offset n = static_cast<Offset>(cols.src.size()), m = static_cast<Offset>(rows.src.size());
    block.width = static_cast<int>(n);
    block.height = static_cast<int>(m);
    block.pixels.AllocateForOverwrite(static_cast<std::size_t>(n * m));
    Block out = BlockAt(block, 0, 0);
    Offset x0 = cols.src.front().begin - source.x0, y0 = rows.src.front().begin - source.y0;
    auto topLeft = [&](Offset i, Offset j) { return src.pixels.data() + (x0 + 2 * i) * src.height + y0 + 2 * j; };
    for (Offset i = 0; i < n; i += 4)
        for (Offset j = 0; j < m; j += 4) {
            if (i + 4 > n || j + 4 > m) {
                for (Offset ii = i; ii < std::min(n, i + 4); ++ii)
                    for (Offset jj = j; jj < std::min(m, j + 4); ++jj) {
                        const std::uint32_t* a = topLeft(ii, jj);
                        out.at[ii * out.xs + jj * out.ys] = a[0] & a[1] & a[src.height] & a[src.height + 1];
                    }
                continue;
            }
            V4 v[4];
            for (int k = 0; k < 4; ++k) {
                const std::uint32_t* a = topLeft(i + k, j);
                V4 t0 = Load4(a) & Load4(a + src.height), t1 = Load4(a + 4) & Load4(a + src.height + 4);
                v[k] = __builtin_shufflevector(t0, t1, 0, 2, 4, 6) & __builtin_shufflevector(t0, t1, 1, 3, 5, 7);
            }
            if (out.ys != 1) Transpose4(v);
            for (int k = 0; k < 4; ++k)
                Store4(out.ys == 1 ? out.at + (i + k) * out.xs + j : out.at + (j + k) * out.ys + i, v[k]);
        }
}

// What a blit computed from a source in a state it still has needs no computing again: a canvas
// repainted on every tick stretches the same image into the same place, or turns the same columns
// of the image and the same checker tile into the rows of a window, each time.
enum class BlockKind : std::uint8_t { Stretch, Rows };

struct BlockKey {
    BlockKind kind = BlockKind::Rows;
    PixelLayout layout = PixelLayout::Rows;  // of the block: the destination's
    const Bitmap* src = nullptr;
    std::uint64_t version = 0;
    Offset x = 0, y = 0, width = 0, height = 0, srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
    Offset drawLeft = 0, drawTop = 0, drawRight = 0, drawBottom = 0;
    Offset boundsLeft = 0, boundsTop = 0, boundsRight = 0, boundsBottom = 0;
    bool operator==(const BlockKey&) const = default;
};

struct CachedBlock {
    BlockKey key{};
    bool valid = false;
    bool built = false;  // false: only seen once, the block not made
    std::uint64_t lastUse = 0;
    Offset firstColumn = 0, firstRow = 0;  // of a stretch, relative to its destination rectangle
    Bitmap block;                          // 32 bits per pixel: an AND of palette colours need not be one
};

// Room for the image's block at one zoom, the checker tile and a block seen once; larger blocks
// are made again on each call rather than kept.
constexpr int kCachedBlocks = 4;
constexpr std::size_t kMaxKeptPixels = std::size_t{1} << 23;

struct BlockCache {
    CachedBlock slots[kCachedBlocks];
    std::uint64_t clock = 0;
    Bitmap scratch;  // a stretch's columns on their way into rows
};

BlockCache& Blocks() {
    static BlockCache cache;
    return cache;
}

CachedBlock* Find(const BlockKey& key) {
    BlockCache& cache = Blocks();
    for (CachedBlock& c : cache.slots)
        if (c.valid && c.key == key) {
            c.lastUse = ++cache.clock;
            return &c;
        }
    return nullptr;
}

// The least recently used slot, emptied, to be filled with a block for key.
CachedBlock& Claim(const BlockKey& key) {
    BlockCache& cache = Blocks();
    CachedBlock* victim = &cache.slots[0];
    for (CachedBlock& c : cache.slots)
        if (c.lastUse < victim->lastUse) victim = &c;
    victim->valid = false;
    victim->built = false;
    victim->key = key;
    victim->lastUse = ++cache.clock;
    victim->block.layout = key.layout;
    return *victim;
}

void Keep(CachedBlock& c) {
    c.built = true;
    c.valid = c.block.pixels.size() <= kMaxKeptPixels;
    if (!c.valid) c.block = Bitmap{};
}

// src's block of columns x rows at (srcX, srcY) in rows, once it is worth keeping: a small one at
// once, a large one when it is asked for a second time; null when the caller should copy directly.
CachedBlock* RowsOf(Bitmap& src, Offset srcX, Offset srcY, Offset columns, Offset rows) {
    constexpr Offset kSmall = 64 * 64;
    BlockKey key{.kind = BlockKind::Rows,
                 .layout = PixelLayout::Rows,
                 .src = &src,
                 .version = CurrentVersion(src),
                 .width = columns,
                 .height = rows,
                 .srcX = srcX,
                 .srcY = srcY};
    CachedBlock* c = Find(key);
    if (c && c->built) return c;
    if (!c) {
        c = &Claim(key);
        if (columns * rows > kSmall) {
            c->valid = true;
            return nullptr;
        }
    }
    c->block.width = static_cast<int>(columns);
    c->block.height = static_cast<int>(rows);
    c->block.pixels.AllocateForOverwrite(static_cast<std::size_t>(columns * rows));
    CopyPixels(BlockAt(c->block, 0, 0), BlockAt(src, srcX, srcY), columns, rows, nullptr);
    c->built = true;
    return c;
}

}  // namespace

void ForgetKeptBlocks() {
    BlockCache& cache = Blocks();
    for (CachedBlock& c : cache.slots) c = CachedBlock{};
    cache.scratch = Bitmap{};
}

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
    Offset dstX = Offset{x} + i0 + d.dx, dstY = Offset{y} + j0 + d.dy;
    Offset fromX = Offset{srcX} + i0 + s.dx, fromY = Offset{srcY} + j0 + s.dy;
    if (s.bitmap->layout != d.bitmap->layout && d.bitmap->layout == PixelLayout::Rows &&
        HoldsSameColours(*s.bitmap, *d.bitmap)) {
        if (CachedBlock* c = RowsOf(*s.bitmap, fromX, fromY, i1 - i0, j1 - j0)) {
            CopyBlock(*d.bitmap, dstX, dstY, c->block, 0, 0, i1 - i0, j1 - j0);
            Keep(*c);
            return TRUE;
        }
    }
    CopyBlock(*d.bitmap, dstX, dstY, *s.bitmap, fromX, fromY, i1 - i0, j1 - j0);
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
    // The DCs' rectangles, in their own coordinates, also say where their bitmaps lie.
    BlockKey key{.kind = BlockKind::Stretch,
                 .layout = d.bitmap->layout,
                 .src = s.bitmap,
                 .version = CurrentVersion(*s.bitmap),
                 .x = x,
                 .y = y,
                 .width = width,
                 .height = height,
                 .srcX = srcX,
                 .srcY = srcY,
                 .srcWidth = srcWidth,
                 .srcHeight = srcHeight,
                 .drawLeft = d.drawable.left,
                 .drawTop = d.drawable.top,
                 .drawRight = d.drawable.right,
                 .drawBottom = d.drawable.bottom,
                 .boundsLeft = s.bounds.left,
                 .boundsTop = s.bounds.top,
                 .boundsRight = s.bounds.right,
                 .boundsBottom = s.bounds.bottom};
    CachedBlock* c = Find(key);
    if (!c) {
        AxisMap cols = MapAxis(x, width, d.drawable.left, d.drawable.right, srcX, srcWidth, s.bounds.left,
                               s.bounds.right, s.dx);
        AxisMap rows = MapAxis(y, height, d.drawable.top, d.drawable.bottom, srcY, srcHeight, s.bounds.top,
                               s.bounds.bottom, s.dy);
        if (cols.src.empty() || rows.src.empty()) return TRUE;
        c = &Claim(key);
        ColumnSource source;
        ReadAsColumns(*s.bitmap, cols, rows, &source);
        bool halving = Paired(cols) && Paired(rows);
        bool viaColumns = !halving && key.layout == PixelLayout::Rows;
        Bitmap& columns = viaColumns ? Blocks().scratch : c->block;
        if (halving)
            Halve(c->block, source, cols, rows);
        else
            Stretch(columns, source, cols, rows);
        if (viaColumns) {
            c->block.width = columns.width;
            c->block.height = columns.height;
            c->block.pixels.AllocateForOverwrite(columns.pixels.size());
            CopyPixels(BlockAt(c->block, 0, 0), BlockAt(columns, 0, 0), columns.width, columns.height, nullptr);
            if (columns.pixels.size() > kMaxKeptPixels) columns = Bitmap{};
        }
        c->firstColumn = cols.first;
        c->firstRow = rows.first;
    }
    CopyBlock(*d.bitmap, Offset{x} + c->firstColumn + d.dx, Offset{y} + c->firstRow + d.dy, c->block, 0, 0,
              c->block.width, c->block.height);
    Keep(*c);
    return TRUE;
}

}  // namespace win32
