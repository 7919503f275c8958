// How an operation walks one column of its region: on the surfaces' memory wherever every read and
// write lies inside 32-bpp surfaces, through GetPixel and SetPixel everywhere else (the border's
// CLR_INVALID, other depths), so every pixel comes out as the per-pixel rules make it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "history/edit_history.h"
#include "imaging/instruction_sets.h"
#include "program/app_state.h"

// Rows first..last of column x, both inclusive; empty when first > last.
struct ColumnSpan {
    int x;
    int first;
    int last;
};

// 64-bit, so a margin never overflows at the ends of the 32-bit range.
struct RowRange {
    long long first;
    long long last;
};

// Column x of a surface as a pointer indexed by row, or null; narrows rows to those whose
// neighbours within margin rows lie inside the surface too (none when it has no such column).
inline std::uint32_t* ColumnRows(win32::HDC dc, long long x, int margin, RowRange& rows) {
    auto toInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    win32::COLUMN_SPAN span;
    if (rows.first > rows.last || x < INT_MIN || x > INT_MAX ||
        !win32::GetBitmapColumn(dc, static_cast<int>(x), toInt(rows.first - margin), toInt(rows.last + margin),
                                &span)) {
        rows.last = rows.first - 1;
        return nullptr;
    }
    rows.first = std::max<long long>(rows.first, span.first + static_cast<long long>(margin));
    rows.last = std::min<long long>(rows.last, span.last - static_cast<long long>(margin));
    return span.bits - span.first;
}

// perPixel(x, y) for the rows outside direct, run(first, last) on memory for those inside it.
template <class PerPixel, class Run>
void WalkColumn(const ColumnSpan& column, RowRange direct, const PerPixel& perPixel, const Run& run) {
    if (direct.first > direct.last) direct = {column.last + 1LL, column.last};
    for (long long y = column.first; y < direct.first; ++y) perPixel(column.x, static_cast<int>(y));
    if (direct.first <= direct.last) {
        auto first = static_cast<std::ptrdiff_t>(direct.first), last = static_cast<std::ptrdiff_t>(direct.last);
        RunOnBestInstructionSet([&] { run(first, last); });
    }
    for (long long y = direct.last + 1; y <= column.last; ++y) perPixel(column.x, static_cast<int>(y));
}

// Rows first..last of a column whose memory is written whole and not read in this loop: write(y,
// count, to) puts rows y..y+count-1 into to[0..count), a small block the caches hold, from which
// they are streamed into work. Writing work directly would first read in every line it overwrites.
template <class Write>
void StreamRows(std::uint32_t* work, std::ptrdiff_t first, std::ptrdiff_t last, const Write& write) {
    constexpr std::ptrdiff_t kBlock = 256;
    alignas(64) std::uint32_t block[kBlock];
    for (std::ptrdiff_t y = first; y <= last; y += kBlock) {
        const std::ptrdiff_t count = std::min(kBlock, last + 1 - y);
        write(y, count, block);
        win32::StreamBitmapColumn(work + y, block, static_cast<int>(count));
    }
}

// What GetPixel reads and SetPixel stores at a pixel of a 32-bpp surface.
inline constexpr std::uint32_t kColourBits = 0x00FFFFFF;

// The rows of a point operation on memory, for a rule whose form for colours read inside a surface
// is colourRule: each row of work becomes the rule of that row of image (the same column, or the
// image as it was before the loop when the edit history holds it).
template <class ColourRule>
auto ColourRows(const ColourRule& colourRule) {
    return [colourRule](const std::uint32_t* image, std::uint32_t* work, std::ptrdiff_t first, std::ptrdiff_t last) {
        const ColourRule local = colourRule;  // a copy the pixel stores cannot alias
        for (std::ptrdiff_t y = first; y <= last; ++y)
            work[y] = static_cast<std::uint32_t>(local(static_cast<std::int32_t>(image[y] & kColourBits))) & kColourBits;
    };
}

// A point operation: every pixel of the column on WorkSurface becomes rule(pixel of the image);
// on memory, rows(image, work, first, last) does the same.
template <class Rule, class Rows>
void MapColumn(const ColumnSpan& column, const Rule& rule, const Rows& rows) {
    const win32::HDC from = ImageBeforeLoop();
    RowRange inside{column.first, column.last};
    std::uint32_t* work = ColumnRows(App.WorkSurface, column.x, 0, inside);
    const std::uint32_t* image = from == App.WorkSurface ? work : ColumnRows(from, column.x, 0, inside);
    WalkColumn(
        column, inside,
        [&rule, from](int x, int y) {
            auto c = static_cast<std::int32_t>(win32::GetPixel(from, x, y));
            win32::SetPixel(App.WorkSurface, x, y, static_cast<win32::COLORREF>(rule(c)));
        },
        [&rows, image, work](std::ptrdiff_t first, std::ptrdiff_t last) {
            if (image == work) return rows(image, work, first, last);
            StreamRows(work, first, last, [&rows, image](std::ptrdiff_t y, std::ptrdiff_t count, std::uint32_t* to) {
                rows(image + y, to, 0, count - 1);
            });
        });
}

template <class Rule>
void MapColumn(const ColumnSpan& column, const Rule& rule) {
    MapColumn(column, rule, ColourRows(rule));
}
