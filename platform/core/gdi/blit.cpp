// Block transfers between DCs: BitBlt and StretchBlt with SRCCOPY. Both touch only the destination
// pixels inside its clip, and move whole lines of the stores wherever both lie the same way.
#include <algorithm>
#include <cstring>
#include <vector>

#include <immintrin.h>

#include "platform/core/gdi/painters.h"
#include "platform/core/gdi/state.h"
#include "platform/core/world.h"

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

// Pixel i of line j of a block written out = pixel j of line i of the block read in.
[[gnu::always_inline]] inline void TransposeBlock4(std::uint32_t* out, std::ptrdiff_t outLine, const std::uint32_t* in,
                                                   std::ptrdiff_t inLine) {
    V4 r[4];
    for (int k = 0; k < 4; ++k) r[k] = Load4(in + k * inLine);
    Transpose4(r);
    for (int k = 0; k < 4; ++k) Store4(out + k * outLine, r[k]);
}

[[gnu::target("avx2")]] inline __m256i Load8(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::target("avx2")]] inline void Store8(std::uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Eight lines in the three interleaving steps that AVX2 does within and across its two halves.
[[gnu::target("avx2")]] inline void TransposeBlock8(std::uint32_t* out, std::ptrdiff_t outLine, const std::uint32_t* in,
                                                    std::ptrdiff_t inLine) {
    __m256i r0 = Load8(in), r1 = Load8(in + inLine), r2 = Load8(in + 2 * inLine), r3 = Load8(in + 3 * inLine),
            r4 = Load8(in + 4 * inLine), r5 = Load8(in + 5 * inLine), r6 = Load8(in + 6 * inLine),
            r7 = Load8(in + 7 * inLine);
    __m256i t0 = _mm256_unpacklo_epi32(r0, r1), t1 = _mm256_unpackhi_epi32(r0, r1);
    __m256i t2 = _mm256_unpacklo_epi32(r2, r3), t3 = _mm256_unpackhi_epi32(r2, r3);
    __m256i t4 = _mm256_unpacklo_epi32(r4, r5), t5 = _mm256_unpackhi_epi32(r4, r5);
    __m256i t6 = _mm256_unpacklo_epi32(r6, r7), t7 = _mm256_unpackhi_epi32(r6, r7);
    __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    Store8(out, _mm256_permute2x128_si256(u0, u4, 0x20));
    Store8(out + outLine, _mm256_permute2x128_si256(u1, u5, 0x20));
    Store8(out + 2 * outLine, _mm256_permute2x128_si256(u2, u6, 0x20));
    Store8(out + 3 * outLine, _mm256_permute2x128_si256(u3, u7, 0x20));
    Store8(out + 4 * outLine, _mm256_permute2x128_si256(u0, u4, 0x31));
    Store8(out + 5 * outLine, _mm256_permute2x128_si256(u1, u5, 0x31));
    Store8(out + 6 * outLine, _mm256_permute2x128_si256(u2, u6, 0x31));
    Store8(out + 7 * outLine, _mm256_permute2x128_si256(u3, u7, 0x31));
}

// out line j, pixel i = in line i, pixel j, for n lines of m pixels: a store of columns into one
// of rows or back. Tiles keep both sides' lines in the cache and their pages in the TLB; blocks of
// N x N pixels turn in registers.
template <int N, void Block(std::uint32_t*, std::ptrdiff_t, const std::uint32_t*, std::ptrdiff_t)>
[[gnu::always_inline]] inline void TransposeTiles(std::uint32_t* out, std::ptrdiff_t outLine, const std::uint32_t* in,
                                                  std::ptrdiff_t inLine, Offset n, Offset m) {
    constexpr Offset kTile = 32;
    for (Offset i0 = 0; i0 < n; i0 += kTile) {
        Offset i1 = std::min(n, i0 + kTile);
        for (Offset j0 = 0; j0 < m; j0 += kTile) {
            Offset j1 = std::min(m, j0 + kTile);
            Offset i = i0;
            for (; i + N <= i1; i += N) {
                Offset j = j0;
                for (; j + N <= j1; j += N) Block(out + j * outLine + i, outLine, in + i * inLine + j, inLine);
                for (; j < j1; ++j)
                    for (Offset k = i; k < i + N; ++k) out[j * outLine + k] = in[k * inLine + j];
            }
            for (; i < i1; ++i)
                for (Offset j = j0; j < j1; ++j) out[j * outLine + i] = in[i * inLine + j];
        }
    }
}

[[gnu::target("avx2"), gnu::flatten]] void TransposeAvx2(std::uint32_t* out, std::ptrdiff_t outLine,
                                                         const std::uint32_t* in, std::ptrdiff_t inLine, Offset n,
                                                         Offset m) {
    TransposeTiles<8, TransposeBlock8>(out, outLine, in, inLine, n, m);
}

void Transpose(std::uint32_t* out, std::ptrdiff_t outLine, const std::uint32_t* in, std::ptrdiff_t inLine, Offset n,
               Offset m) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        TransposeAvx2(out, outLine, in, inLine, n, m);
    else
        TransposeTiles<4, TransposeBlock4>(out, outLine, in, inLine, n, m);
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

// n when destination offset j takes exactly source pixels nj to nj + n - 1 after the first; else 0.
Offset BlockSide(const AxisMap& axis) {
    Offset n = axis.src.front().end - axis.src.front().begin;
    for (std::size_t j = 0; j < axis.src.size(); ++j)
        if (axis.src[j].begin != axis.src.front().begin + n * static_cast<Offset>(j) ||
            axis.src[j].end != axis.src[j].begin + n)
            return 0;
    return n;
}

// The source pixels a stretch reads, as lines of the layout it asks for: the source itself when
// it is laid out so, else a copy of the part it reads. Line k is column k or row k of the source.
struct LineSource {
    const std::uint32_t* data = nullptr;
    std::ptrdiff_t lineLength = 0;
    Offset firstLine = 0, firstPixel = 0;  // the source's line and pixel the data starts with
    Bitmap copy;
    const std::uint32_t* Line(Offset k) const { return data + (k - firstLine) * lineLength; }
};

void ReadAsLines(Bitmap& src, PixelLayout layout, const AxisMap& cols, const AxisMap& rows, LineSource* out) {
    bool columns = layout == PixelLayout::Columns;
    if (src.layout == layout) {
        out->data = src.pixels.data();
        out->lineLength = columns ? src.height : src.width;
        return;
    }
    Offset x0 = cols.src.front().begin, y0 = rows.src.front().begin;
    Bitmap& copy = out->copy;
    copy.layout = layout;
    copy.width = static_cast<int>(cols.src.back().end - x0);
    copy.height = static_cast<int>(rows.src.back().end - y0);
    copy.pixels.AllocateForOverwrite(static_cast<std::size_t>(copy.width) * copy.height);
    CopyPixels(BlockAt(copy, 0, 0), BlockAt(src, x0, y0), copy.width, copy.height, nullptr);
    out->data = copy.pixels.data();
    out->lineLength = columns ? copy.height : copy.width;
    out->firstLine = columns ? x0 : y0;
    out->firstPixel = columns ? y0 : x0;
}

// Each line of the target made by make(out, the source lines' span) in the destination's layout,
// but a line whose span is the last one's, which is copied.
template <class MakeLine>
void ForEachLine(Block target, bool byRows, const AxisMap& lines, std::size_t count, MakeLine make) {
    std::ptrdiff_t lineStep = byRows ? target.ys : target.xs;
    for (std::size_t c = 0; c < lines.src.size(); ++c) {
        std::uint32_t* out = target.at + static_cast<std::ptrdiff_t>(c) * lineStep;
        if (c > 0 && SameSpan(lines.src[c - 1], lines.src[c]))
            std::memcpy(out, out - lineStep, count * sizeof(std::uint32_t));
        else
            make(out, lines.src[c]);
    }
}

// Every pixel of the block is the AND of the source pixels that fall on it, which for an
// enlargement is one pixel, repeated. The target receives them in lines of the destination's
// layout, the source read the same way: `lines` maps the lines and `along` the pixels within them.
void Stretch(Block target, bool byRows, const LineSource& source, const AxisMap& lines, const AxisMap& along) {
    std::size_t count = along.src.size();
    bool singlePixels = std::all_of(along.src.begin(), along.src.end(), OnePixel);
    std::vector<std::int32_t> from(count), to(count);  // pixels within a source line
    for (std::size_t j = 0; j < count; ++j) {
        from[j] = static_cast<std::int32_t>(along.src[j].begin - source.firstPixel);
        to[j] = static_cast<std::int32_t>(along.src[j].end - source.firstPixel);
    }
    std::int32_t r0 = from.front(), r1 = to.back();
    std::vector<std::uint32_t> merged(static_cast<std::size_t>(r1 - r0));  // a span's lines ANDed
    ForEachLine(target, byRows, lines, count, [&](std::uint32_t* out, const Span& cs) {
        const std::uint32_t* line = source.Line(cs.begin);
        if (!OnePixel(cs)) {
            std::copy(line + r0, line + r1, merged.begin());
            for (Offset k = cs.begin + 1; k < cs.end; ++k) {
                const std::uint32_t* in = source.Line(k) + r0;
                for (std::size_t r = 0; r < merged.size(); ++r) merged[r] &= in[r];
            }
            line = merged.data() - r0;
        }
        if (singlePixels) {
            for (std::size_t j = 0; j < count; ++j) out[j] = line[from[j]];
        } else {
            for (std::size_t j = 0; j < count; ++j) {
                std::uint32_t v = line[from[j]];
                for (std::int32_t r = from[j] + 1; r < to[j]; ++r) v &= line[r];
                out[j] = v;
            }
        }
    });
}

// Each channel of a pixel: the mean of the channels of the pixels summed, rounded to nearest.
std::uint32_t Mean(std::uint64_t red, std::uint64_t green, std::uint64_t blue, std::uint64_t count) {
    auto channel = [count](std::uint64_t sum) { return static_cast<std::uint32_t>((sum + count / 2) / count); };
    return channel(red) | channel(green) << 8 | channel(blue) << 16;
}

// Every pixel of the block is the mean of the source pixels that fall on it, as Stretch lays it out.
void Average(Block target, bool byRows, const LineSource& source, const AxisMap& lines, const AxisMap& along) {
    std::size_t count = along.src.size();
    Offset r0 = along.src.front().begin - source.firstPixel, r1 = along.src.back().end - source.firstPixel;
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(3 * (r1 - r0)));  // a span's lines summed, per channel
    ForEachLine(target, byRows, lines, count, [&](std::uint32_t* out, const Span& cs) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (Offset k = cs.begin; k < cs.end; ++k) {
            const std::uint32_t* in = source.Line(k) + r0;
            for (Offset r = 0; r < r1 - r0; ++r) {
                sums[3 * r] += in[r] & 0xFF;
                sums[3 * r + 1] += in[r] >> 8 & 0xFF;
                sums[3 * r + 2] += in[r] >> 16 & 0xFF;
            }
        }
        Offset height = cs.end - cs.begin;
        for (std::size_t j = 0; j < count; ++j) {
            std::uint64_t red = 0, green = 0, blue = 0;
            for (Offset r = along.src[j].begin - source.firstPixel - r0; r < along.src[j].end - source.firstPixel - r0;
                 ++r) {
                red += sums[3 * r];
                green += sums[3 * r + 1];
                blue += sums[3 * r + 2];
            }
            Offset width = along.src[j].end - along.src[j].begin;
            out[j] = Mean(red, green, blue, static_cast<std::uint64_t>(height * width));
        }
    });
}

// The 2 x 2 blocks of four pixels at once, whose two columns are a and b, each two pixels of a
// column after the other: the AND of each block, or its per-channel mean rounded to nearest. The
// mean sums red and blue in 16-bit halves and green in place, where four of them cannot carry over
// into the next channel.
V4 HalveFour(V4 a0, V4 a1, V4 b0, V4 b1, bool mean) {
    if (!mean) {
        V4 t0 = a0 & b0, t1 = a1 & b1;
        return __builtin_shufflevector(t0, t1, 0, 2, 4, 6) & __builtin_shufflevector(t0, t1, 1, 3, 5, 7);
    }
    const V4 kRedBlue = {0x00FF00FF, 0x00FF00FF, 0x00FF00FF, 0x00FF00FF};
    const V4 kGreen = {0x0000FF00, 0x0000FF00, 0x0000FF00, 0x0000FF00};
    auto sum = [](V4 t0, V4 t1) {
        return __builtin_shufflevector(t0, t1, 0, 2, 4, 6) + __builtin_shufflevector(t0, t1, 1, 3, 5, 7);
    };
    V4 redBlue = sum((a0 & kRedBlue) + (b0 & kRedBlue), (a1 & kRedBlue) + (b1 & kRedBlue));
    V4 green = sum((a0 & kGreen) + (b0 & kGreen), (a1 & kGreen) + (b1 & kGreen));
    return ((redBlue + (kRedBlue & 0x00020002)) >> 2 & kRedBlue) | ((green + 0x200) >> 2 & kGreen);
}

std::uint32_t HalveOne(const std::uint32_t* a, std::ptrdiff_t next, bool mean) {
    if (!mean) return a[0] & a[1] & a[next] & a[next + 1];
    V4 column = {a[0], a[1], 0, 0}, other = {a[next], a[next + 1], 0, 0};
    return HalveFour(column, V4{}, other, V4{}, true)[0];
}

// A halving, in one pass over a source of columns: every pixel made of a 2 x 2 block, four by
// four pixels at a time, laid out as the target is.
void Halve(Block out, const LineSource& source, const AxisMap& cols, const AxisMap& rows, bool mean) {
    Offset n = static_cast<Offset>(cols.src.size()), m = static_cast<Offset>(rows.src.size());
    std::ptrdiff_t next = source.lineLength;
    Offset x0 = cols.src.front().begin, y0 = rows.src.front().begin - source.firstPixel;
    auto topLeft = [&](Offset i, Offset j) { return source.Line(x0 + 2 * i) + y0 + 2 * j; };
    for (Offset i = 0; i < n; i += 4)
        for (Offset j = 0; j < m; j += 4) {
            if (i + 4 > n || j + 4 > m) {
                for (Offset ii = i; ii < std::min(n, i + 4); ++ii)
                    for (Offset jj = j; jj < std::min(m, j + 4); ++jj)
                        out.at[ii * out.xs + jj * out.ys] = HalveOne(topLeft(ii, jj), next, mean);
                continue;
            }
            V4 v[4];
            for (int k = 0; k < 4; ++k) {
                const std::uint32_t* a = topLeft(i + k, j);
                v[k] = HalveFour(Load4(a), Load4(a + 4), Load4(a + next), Load4(a + next + 4), mean);
            }
            if (out.ys != 1) Transpose4(v);
            for (int k = 0; k < 4; ++k)
                Store4(out.ys == 1 ? out.at + (i + k) * out.xs + j : out.at + (j + k) * out.ys + i, v[k]);
        }
}

// The mean of n x n blocks, n at most 16, from a source of columns: the even and the odd bytes of
// every pixel are summed in 16-bit halves, first across the block's n columns for each row, then
// down its n rows, where n * n of them cannot carry over.
constexpr Offset kMaxBlockSide = 16;

void BlockMean(Block out, const LineSource& source, const AxisMap& cols, const AxisMap& rows, Offset n) {
    Offset columns = static_cast<Offset>(cols.src.size()), m = static_cast<Offset>(rows.src.size());
    Offset x0 = cols.src.front().begin, y0 = rows.src.front().begin - source.firstPixel;
    std::vector<std::uint32_t> even(static_cast<std::size_t>(n * m)), odd(even.size());
    const std::uint32_t count = static_cast<std::uint32_t>(n * n), half = count / 2;
    for (Offset i = 0; i < columns; ++i) {
        std::fill(even.begin(), even.end(), 0u);
        std::fill(odd.begin(), odd.end(), 0u);
        for (Offset k = 0; k < n; ++k) {
            const std::uint32_t* in = source.Line(x0 + n * i + k) + y0;
            for (std::size_t r = 0; r < even.size(); ++r) {
                even[r] += in[r] & 0x00FF00FF;
                odd[r] += in[r] >> 8 & 0x00FF00FF;
            }
        }
        for (Offset j = 0; j < m; ++j) {
            std::uint32_t e = 0, o = 0;
            for (Offset r = n * j; r < n * j + n; ++r) {
                e += even[static_cast<std::size_t>(r)];
                o += odd[static_cast<std::size_t>(r)];
            }
            std::uint32_t red = ((e & 0xFFFF) + half) / count, blue = ((e >> 16) + half) / count;
            std::uint32_t green = ((o & 0xFFFF) + half) / count;
            out.at[i * out.xs + j * out.ys] = red | green << 8 | blue << 16;
        }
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
    int mode = BLACKONWHITE;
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

// Room for the image's block at one zoom, a block seen once, and the checker tile cut four ways
// (whole, at the right edge, at the bottom, in the corner) by two paints, as it is loaded afresh
// for each; larger blocks are made again on each call rather than kept.
constexpr int kCachedBlocks = 10;
constexpr std::size_t kMaxKeptPixels = std::size_t{1} << 23;

struct BlockCache {
    CachedBlock slots[kCachedBlocks];
    std::uint64_t clock = 0;
    CachedBlock* lastFound = slots;  // a checker asks for the same tile hundreds of times in a row
};

}  // namespace

struct KeptBlocks {
    BlockCache cache;
};
void PartDeleter::operator()(KeptBlocks* part) const { delete part; }

namespace {

BlockCache& Blocks() { return MadeOnFirstUse(S().keptBlocks).cache; }

CachedBlock* Find(const BlockKey& key) {
    BlockCache& cache = Blocks();
    auto matches = [&](CachedBlock& c) { return c.valid && c.key == key; };
    if (!matches(*cache.lastFound)) {
        CachedBlock* end = cache.slots + kCachedBlocks;
        cache.lastFound = std::find_if(cache.slots, end, matches);
        if (cache.lastFound == end) {
            cache.lastFound = cache.slots;
            return nullptr;
        }
    }
    cache.lastFound->lastUse = ++cache.clock;
    return cache.lastFound;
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

RECT Written(Offset x, Offset y, Offset columns, Offset rows) {
    return RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + columns), static_cast<LONG>(y + rows)};
}

RECT BlitCopy(const DcView& d, const DcView& s, const Operation& b) {
    Span cols = ClipSpan(b.x, b.width, d.drawable.left, d.drawable.right);
    Span fromCols = ClipSpan(b.srcX, b.width, s.bounds.left, s.bounds.right);
    Span rows = ClipSpan(b.y, b.height, d.drawable.top, d.drawable.bottom);
    Span fromRows = ClipSpan(b.srcY, b.height, s.bounds.top, s.bounds.bottom);
    Offset i0 = std::max(cols.begin, fromCols.begin), i1 = std::min(cols.end, fromCols.end);
    Offset j0 = std::max(rows.begin, fromRows.begin), j1 = std::min(rows.end, fromRows.end);
    if (i0 >= i1 || j0 >= j1) return RECT{};
    Offset dstX = Offset{b.x} + i0 + d.dx, dstY = Offset{b.y} + j0 + d.dy;
    Offset fromX = Offset{b.srcX} + i0 + s.dx, fromY = Offset{b.srcY} + j0 + s.dy;
    if (s.bitmap->layout != d.bitmap->layout && d.bitmap->layout == PixelLayout::Rows &&
        HoldsSameColours(*s.bitmap, *d.bitmap)) {
        if (CachedBlock* c = RowsOf(*s.bitmap, fromX, fromY, i1 - i0, j1 - j0)) {
            CopyBlock(*d.bitmap, dstX, dstY, c->block, 0, 0, i1 - i0, j1 - j0);
            Keep(*c);
            return Written(dstX, dstY, i1 - i0, j1 - j0);
        }
    }
    CopyBlock(*d.bitmap, dstX, dstY, *s.bitmap, fromX, fromY, i1 - i0, j1 - j0);
    return Written(dstX, dstY, i1 - i0, j1 - j0);
}

RECT StretchCopy(const DcView& d, const DcView& s, const Operation& b) {
    // The DCs' rectangles, in their own coordinates, also say where their bitmaps lie.
    BlockKey key{.kind = BlockKind::Stretch,
                 .layout = d.bitmap->layout,
                 .src = s.bitmap,
                 .version = CurrentVersion(*s.bitmap),
                 .mode = b.mode,
                 .x = b.x,
                 .y = b.y,
                 .width = b.width,
                 .height = b.height,
                 .srcX = b.srcX,
                 .srcY = b.srcY,
                 .srcWidth = b.srcWidth,
                 .srcHeight = b.srcHeight,
                 .drawLeft = d.drawable.left,
                 .drawTop = d.drawable.top,
                 .drawRight = d.drawable.right,
                 .drawBottom = d.drawable.bottom,
                 .boundsLeft = s.bounds.left,
                 .boundsTop = s.bounds.top,
                 .boundsRight = s.bounds.right,
                 .boundsBottom = s.bounds.bottom};
    // Seen for the first time, it is drawn straight into the destination; seen again, it is kept.
    CachedBlock* c = Find(key);
    if (!c || !c->built) {
        AxisMap cols = MapAxis(b.x, b.width, d.drawable.left, d.drawable.right, b.srcX, b.srcWidth, s.bounds.left,
                               s.bounds.right, s.dx);
        AxisMap rows = MapAxis(b.y, b.height, d.drawable.top, d.drawable.bottom, b.srcY, b.srcHeight, s.bounds.top,
                               s.bounds.bottom, s.dy);
        if (cols.src.empty() || rows.src.empty()) return RECT{};
        // An AND of palette colours need not be one, and a stretch within one bitmap reads the old pixels.
        bool direct = !c && s.bitmap != d.bitmap && d.bitmap->bitsPerPixel == 32;
        if (!c) c = &Claim(key);
        Block target{};
        Offset dstX = Offset{b.x} + cols.first + d.dx, dstY = Offset{b.y} + rows.first + d.dy;
        if (direct) {
            target = BlockAt(*d.bitmap, dstX, dstY);
        } else {
            Bitmap& block = c->block;
            block.width = static_cast<int>(cols.src.size());
            block.height = static_cast<int>(rows.src.size());
            block.pixels.AllocateForOverwrite(cols.src.size() * rows.src.size());
            target = BlockAt(block, 0, 0);
        }
        LineSource source;
        bool mean = b.mode == HALFTONE;
        Offset side = BlockSide(cols);
        if (side == 2 && BlockSide(rows) == 2) {
            ReadAsLines(*s.bitmap, PixelLayout::Columns, cols, rows, &source);
            Halve(target, source, cols, rows, mean);
        } else if (mean && side > 2 && side <= kMaxBlockSide && BlockSide(rows) == side) {
            ReadAsLines(*s.bitmap, PixelLayout::Columns, cols, rows, &source);
            BlockMean(target, source, cols, rows, side);
        } else {
            bool byRows = key.layout == PixelLayout::Rows;
            ReadAsLines(*s.bitmap, key.layout, cols, rows, &source);
            (mean ? Average : Stretch)(target, byRows, source, byRows ? rows : cols, byRows ? cols : rows);
        }
        c->firstColumn = cols.first;
        c->firstRow = rows.first;
        if (direct) {
            c->valid = true;
            return Written(dstX, dstY, static_cast<Offset>(cols.src.size()), static_cast<Offset>(rows.src.size()));
        }
    }
    Offset dstX = Offset{b.x} + c->firstColumn + d.dx, dstY = Offset{b.y} + c->firstRow + d.dy;
    CopyBlock(*d.bitmap, dstX, dstY, c->block, 0, 0, c->block.width, c->block.height);
    Keep(*c);
    return Written(dstX, dstY, c->block.width, c->block.height);
}

}  // namespace

RECT CopyBetween(const DcView& dest, const DcView& src, const Operation& op) {
    return op.kind == Operation::Kind::Stretch ? StretchCopy(dest, src, op) : BlitCopy(dest, src, op);
}

void ForgetKeptBlocks() { S().keptBlocks.reset(); }

}  // namespace win32::core::gdi
