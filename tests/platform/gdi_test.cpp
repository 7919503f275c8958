#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32.h"
#include "tests/support/core_inspection.h"

using namespace win32;

namespace {

// A memory DC holding a fresh bitmap of the given depth, every pixel set to fill.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ start = nullptr;
    int width = 0, height = 0;

    Canvas(int w, int h, UINT bpp = 32, COLORREF fill = 0) : width(w), height(h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h, 1, bpp, nullptr);
        start = SelectObject(dc, bitmap);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) SetPixel(dc, x, y, fill);
    }
    // Takes the bitmap out again, as GetDIBits requires.
    void Release() { SelectObject(dc, start); }
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) out.push_back(GetPixel(dc, x, y));
        return out;
    }
};

// A colour of its own for every pixel, so a misplaced copy shows.
COLORREF Pattern(int x, int y) { return static_cast<COLORREF>(0x010000 * (x + 1) + 0x000100 * (y + 1) + 0x11); }

void Paint(Canvas& c) {
    for (int x = 0; x < c.width; ++x)
        for (int y = 0; y < c.height; ++y) SetPixel(c.dc, x, y, Pattern(x, y));
}

int WidthBytesOf(HBITMAP b) {
    BITMAP record{};
    EXPECT_EQ(GetObjectA(b, sizeof record, &record), static_cast<int>(sizeof record));
    return record.bmWidthBytes;
}

int DepthOf(HGDIOBJ b) {
    BITMAP record{};
    if (GetObjectA(b, sizeof record, &record) == 0) return 0;
    return record.bmBitsPixel;
}

class Gdi : public ::testing::Test {
protected:
    void TearDown() override { core::ResetCoreState(); }
};

// ---------------------------------------------------------------- single pixels

TEST_F(Gdi, GetPixelIsInvalidFromTheEdgeOn) {
    Canvas c(3, 2, 32, 0x123456);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {0, 0, true},   {2, 1, true},         {3, 0, false},      {0, 2, false},       {-1, 0, false},
        {0, -1, false}, {INT_MIN, 0, false}, {0, INT_MAX, false}, {INT_MAX, INT_MAX, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(GetPixel(c.dc, k.x, k.y), k.inside ? 0x123456u : CLR_INVALID) << k.x << "," << k.y;
}

TEST_F(Gdi, SetPixelOutsideChangesNothing) {
    Canvas c(3, 2, 32, 0x00AA00);
    const int outside[][2] = {{3, 0}, {0, 2}, {-1, -1}, {INT_MIN, INT_MIN}, {INT_MAX, 1}};
    for (const auto& p : outside) {
        EXPECT_EQ(SetPixel(c.dc, p[0], p[1], 0xFFFFFF), CLR_INVALID);
        EXPECT_FALSE(SetPixelV(c.dc, p[0], p[1], 0xFFFFFF));
    }
    EXPECT_EQ(c.Pixels(), std::vector<COLORREF>(6, 0x00AA00));
}

TEST_F(Gdi, SetPixelStoresWhatTheFormatHolds) {
    struct Case {
        UINT bpp;
        COLORREF written, stored;
    } cases[] = {
        {32, 0xFF123456, 0x123456}, {24, 0x80ABCDEF, 0xABCDEF},
        {16, 0x123456, 0x103152},   {16, 0xFFFFFF, 0xFFFFFF},   {16, 0x070707, 0x000000}, {16, 0x0F0F0F, 0x080808},
        {1, 0x808080, 0xFFFFFF},    {1, 0x7F7F7F, 0x000000},   {1, 0x0000FF, 0x000000},
        {4, 0x0000FE, 0x0000FF},    {4, 0xC8C0C0, 0xC0C0C0},
        {4, 0x000040, 0x000000},  // equally far from black and dark red: the first entry wins
        {8, 0xC0DCC0, 0xC0DCC0},
    };
    for (const Case& k : cases) {
        Canvas c(2, 2, k.bpp);
        EXPECT_EQ(SetPixel(c.dc, 1, 1, k.written), k.stored) << k.bpp << " bpp, " << std::hex << k.written;
        EXPECT_EQ(GetPixel(c.dc, 1, 1), k.stored) << k.bpp << " bpp, " << std::hex << k.written;
    }
}

TEST_F(Gdi, SixteenBitLevelsSurviveAWriteAndRead) {
    Canvas c(1, 1, 16);
    for (COLORREF v = 0; v < 32; ++v) {
        COLORREF level = (v * 255 + 15) / 31;
        COLORREF grey = RGB(static_cast<BYTE>(level), static_cast<BYTE>(level), static_cast<BYTE>(level));
        SetPixel(c.dc, 0, 0, grey);
        EXPECT_EQ(GetPixel(c.dc, 0, 0), grey) << v;
    }
}

// ---------------------------------------------------------------- whole columns

TEST_F(Gdi, AColumnOfA32BitBitmapIsItsPixelsWithTheRowsInside) {
    Canvas c(4, 5);
    Paint(c);
    const struct {
        int x, firstRow, lastRow;
        int first, last;
    } cases[] = {
        {0, 0, 4, 0, 4},
        {2, 1, 3, 1, 3},
        {3, -7, 2, 0, 2},
        {1, 3, INT_MAX, 3, 4},
        {2, INT_MIN, INT_MAX, 0, 4},
        {1, 4, 4, 4, 4},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.x * 100 + k.firstRow);
        COLUMN_SPAN span{};
        ASSERT_TRUE(GetBitmapColumn(c.dc, k.x, k.firstRow, k.lastRow, &span));
        EXPECT_EQ(span.first, k.first);
        EXPECT_EQ(span.last, k.last);
        for (int y = span.first; y <= span.last; ++y) EXPECT_EQ(span.bits[y - span.first], Pattern(k.x, y));
    }
    COLUMN_SPAN span{};
    ASSERT_TRUE(GetBitmapColumn(c.dc, 1, 0, 4, &span));
    span.bits[2] = 0x123456;  // the bitmap's own memory
    EXPECT_EQ(GetPixel(c.dc, 1, 2), 0x123456u);
}

TEST_F(Gdi, AStretchSeesWhatWasWrittenThroughAColumn) {
    Canvas source(4, 4, 32, 0xFFFFFF);
    Canvas half(2, 2);
    for (int pass = 0; pass < 2; ++pass) ASSERT_TRUE(StretchBlt(half.dc, 0, 0, 2, 2, source.dc, 0, 0, 4, 4, SRCCOPY));
    ASSERT_EQ(GetPixel(half.dc, 0, 0), 0xFFFFFFu);
    COLUMN_SPAN span{};
    ASSERT_TRUE(GetBitmapColumn(source.dc, 1, 0, 3, &span));
    span.bits[1] = 0x00FF00;
    ASSERT_TRUE(StretchBlt(half.dc, 0, 0, 2, 2, source.dc, 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(GetPixel(half.dc, 0, 0), 0x00FF00u);  // the 2 x 2 block ANDed
    EXPECT_EQ(GetPixel(half.dc, 1, 1), 0xFFFFFFu);
}

TEST_F(Gdi, AStreamedColumnHoldsExactlyThePixelsCopiedAtAnyStartAndLength) {
    constexpr int kRows = 48;
    std::vector<DWORD> from(kRows);
    for (int i = 0; i < kRows; ++i) from[static_cast<std::size_t>(i)] = 0x010203u * static_cast<DWORD>(i + 1);
    for (int start : {0, 1, 2, 3, 5}) {
        for (int count : {0, 1, 3, 4, 5, 8, 17, 40}) {
            SCOPED_TRACE(start * 100 + count);
            Canvas c(2, kRows, 32, 0xABCDEF);
            COLUMN_SPAN span{};
            ASSERT_TRUE(GetBitmapColumn(c.dc, 1, 0, kRows - 1, &span));
            StreamBitmapColumn(span.bits + start, from.data(), count);
            for (int y = 0; y < kRows; ++y) {
                const bool copied = y >= start && y < start + count;
                EXPECT_EQ(GetPixel(c.dc, 1, y), copied ? from[static_cast<std::size_t>(y - start)] : 0xABCDEFu) << y;
                EXPECT_EQ(GetPixel(c.dc, 0, y), 0xABCDEFu) << y;
            }
        }
    }
}

TEST_F(Gdi, ThereIsNoColumnOutsideA32BitMemoryBitmap) {
    Canvas c(4, 5);
    const struct {
        const char* name;
        int x, firstRow, lastRow;
    } outside[] = {
        {"left of it", -1, 0, 4}, {"right of it", 4, 0, 4},   {"above it", 0, -3, -1},
        {"below it", 0, 5, 9},    {"no rows", 2, 3, 2},       {"the far end of int", INT_MAX, INT_MIN, INT_MAX},
    };
    for (const auto& k : outside) {
        COLUMN_SPAN span{nullptr, 7, 8};
        EXPECT_FALSE(GetBitmapColumn(c.dc, k.x, k.firstRow, k.lastRow, &span)) << k.name;
        EXPECT_EQ(span.bits, nullptr) << k.name;
    }
    COLUMN_SPAN span{};
    for (UINT depth : {1u, 8u, 16u, 24u}) {
        Canvas other(4, 5, depth);
        EXPECT_FALSE(GetBitmapColumn(other.dc, 0, 0, 4, &span)) << depth;
    }
    HBITMAP framebuffer = CreateBitmap(6, 5, 1, 32, nullptr);
    HDC window = core::gdi::CreateSurfaceDC(framebuffer, POINT{0, 0}, RECT{0, 0, 6, 5});
    EXPECT_FALSE(GetBitmapColumn(window, 0, 0, 4, &span));  // a window's pixels are laid out for its desktop
    HDC screen = GetDC(nullptr);
    EXPECT_FALSE(GetBitmapColumn(screen, 0, 0, 0, &span));
    ReleaseDC(nullptr, screen);
    EXPECT_FALSE(GetBitmapColumn(nullptr, 0, 0, 4, &span));
    EXPECT_FALSE(GetBitmapColumn(c.dc, 0, 0, 4, nullptr));
    HDC stale = CreateCompatibleDC(nullptr);
    DeleteDC(stale);
    EXPECT_FALSE(GetBitmapColumn(stale, 0, 0, 0, &span));
    c.Release();  // the DC is back on its 1 x 1 monochrome bitmap
    EXPECT_FALSE(GetBitmapColumn(c.dc, 0, 0, 0, &span));
}

// ---------------------------------------------------------------- objects and handles

TEST_F(Gdi, AFreshMemoryDcHoldsOneMonochromePixel) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0x000000u);
    EXPECT_EQ(GetPixel(dc, 1, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, 0, 0, 0xC0C0C0), 0xFFFFFFu);

    HBITMAP mine = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ start = SelectObject(dc, mine);
    BITMAP record{};
    ASSERT_EQ(GetObjectA(start, sizeof record, &record), static_cast<int>(sizeof record));
    EXPECT_EQ(record.bmWidth, 1);
    EXPECT_EQ(record.bmHeight, 1);
    EXPECT_EQ(record.bmBitsPixel, 1);
    EXPECT_EQ(SelectObject(dc, start), mine);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0xFFFFFFu);  // the start bitmap kept its pixel
}

TEST_F(Gdi, CompatibleBitmapsTakeTheFormatOfTheDc) {
    HDC screen = core::gdi::CreateScreenDC();
    HDC fresh = CreateCompatibleDC(nullptr);
    Canvas sixteen(1, 1, 16);
    Canvas palette(1, 1, 8);
    HBITMAP framebuffer = CreateBitmap(8, 8, 1, 32, nullptr);
    HDC window = core::gdi::CreateSurfaceDC(framebuffer, POINT{0, 0}, RECT{0, 0, 8, 8});
    struct Case {
        HDC dc;
        int depth;
    } cases[] = {{screen, 32}, {window, 32}, {fresh, 1}, {sixteen.dc, 16}, {palette.dc, 8}};
    for (const Case& k : cases) EXPECT_EQ(DepthOf(CreateCompatibleBitmap(k.dc, 2, 2)), k.depth);
    EXPECT_EQ(DepthOf(CreateCompatibleBitmap(CreateCompatibleDC(screen), 2, 2)), 1);
}

TEST_F(Gdi, BitmapSizesOutsideTheLimitsFail) {
    HDC screen = core::gdi::CreateScreenDC();
    struct Case {
        int w, h;
        bool made;
    } cases[] = {{0, 0, true}, {0, 7, true}, {65535, 1, true}, {-1, 5, false}, {5, -1, false},
                 {65536, 1, false}, {20000, 20000, false}, {INT_MAX, INT_MAX, false}};
    for (const Case& k : cases) {
        HBITMAP made = CreateCompatibleBitmap(screen, k.w, k.h);
        EXPECT_EQ(made != nullptr, k.made) << k.w << " x " << k.h;
        EXPECT_EQ(CreateBitmap(k.w, k.h, 1, 32, nullptr) != nullptr, k.made) << k.w << " x " << k.h;
        if (!made) continue;
        BITMAP record{};
        GetObjectA(made, sizeof record, &record);
        EXPECT_EQ(record.bmWidth, k.w);
        EXPECT_EQ(record.bmHeight, k.h);
    }
    Canvas empty(0, 0);
    EXPECT_EQ(GetPixel(empty.dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(empty.dc, 0, 0, 0), CLR_INVALID);
}

TEST_F(Gdi, GetObjectDescribesABitmap) {
    auto dib = std::make_unique<core::Bitmap>();
    dib->width = 3;
    dib->height = 2;
    dib->bitsPerPixel = 24;
    dib->dibSection = true;
    dib->pixels.assign(6, 0);
    HBITMAP section = core::gdi::AddBitmap(std::move(dib));
    struct Case {
        HBITMAP bitmap;
        int widthBytes;
    } cases[] = {
        {CreateBitmap(3, 2, 1, 32, nullptr), 12}, {CreateBitmap(3, 2, 1, 24, nullptr), 10},
        {CreateBitmap(3, 2, 1, 16, nullptr), 6},  {CreateBitmap(3, 2, 1, 1, nullptr), 2},
        {CreateBitmap(17, 2, 1, 1, nullptr), 4},  {section, 12},
    };
    for (const Case& k : cases) EXPECT_EQ(WidthBytesOf(k.bitmap), k.widthBytes);

    BITMAP record;
    std::memset(&record, 0x5A, sizeof record);
    HBITMAP b = CreateBitmap(5, 4, 1, 16, nullptr);
    ASSERT_EQ(GetObjectA(b, sizeof record, &record), static_cast<int>(sizeof record));
    EXPECT_EQ(record.bmType, 0);
    EXPECT_EQ(record.bmWidth, 5);
    EXPECT_EQ(record.bmHeight, 4);
    EXPECT_EQ(record.bmPlanes, 1);
    EXPECT_EQ(record.bmBitsPixel, 16);
    EXPECT_EQ(record.bmBits, nullptr);

    EXPECT_EQ(GetObjectA(b, sizeof record - 1, &record), 0);
    EXPECT_EQ(GetObjectA(b, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(GetObjectA(CreateCompatibleDC(nullptr), sizeof record, &record), 0);
    EXPECT_EQ(GetObjectA(GetStockObject(WHITE_BRUSH), sizeof record, &record), 0);
}

TEST_F(Gdi, CreateBitmapReadsTopDownWordAlignedRows) {
    const BYTE mono[] = {0b10100000, 0, 0b01000000, 0};  // 3 x 2, rows padded to 16 bits
    Canvas c(1, 1);
    c.width = 3;
    c.height = 2;
    SelectObject(c.dc, CreateBitmap(3, 2, 1, 1, mono));
    EXPECT_EQ(c.Pixels(), (std::vector<COLORREF>{0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0}));
    c.width = 2;
    c.height = 1;
    const BYTE direct[] = {0x30, 0x20, 0x10, 0xFF, 0x01, 0x02, 0x03, 0xFF};  // B, G, R, unused
    SelectObject(c.dc, CreateBitmap(2, 1, 1, 32, direct));
    EXPECT_EQ(c.Pixels(), (std::vector<COLORREF>{0x302010, 0x010203}));
}

TEST_F(Gdi, NullStaleAndWrongKindHandlesFail) {
    HDC deletedDc = CreateCompatibleDC(nullptr);
    DeleteDC(deletedDc);
    HBITMAP deletedBitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    DeleteObject(deletedBitmap);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    Canvas good(2, 2);
    HDC window = core::gdi::CreateSurfaceDC(CreateBitmap(2, 2, 1, 32, nullptr), POINT{0, 0}, RECT{0, 0, 2, 2});
    // A window's DC and a memory DC with the mark of the other kind's handles.
    auto otherKind = [](HDC dc) {
        return reinterpret_cast<HDC>(reinterpret_cast<std::uintptr_t>(dc) ^ detail::kWindowDcMark);
    };
    HDC notDcs[] = {nullptr, deletedDc, reinterpret_cast<HDC>(bitmap), reinterpret_cast<HDC>(GetStockObject(BLACK_BRUSH)),
                    reinterpret_cast<HDC>(~std::uintptr_t{0}), otherKind(window), otherKind(good.dc)};
    for (HDC dc : notDcs) {
        EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
        EXPECT_EQ(SetPixel(dc, 0, 0, 0), CLR_INVALID);
        EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
        EXPECT_FALSE(DeleteDC(dc));
        EXPECT_EQ(CreateCompatibleBitmap(dc, 2, 2), nullptr);
        EXPECT_FALSE(BitBlt(good.dc, 0, 0, 2, 2, dc, 0, 0, SRCCOPY));
        EXPECT_FALSE(BitBlt(dc, 0, 0, 2, 2, good.dc, 0, 0, SRCCOPY));
        EXPECT_FALSE(StretchBlt(good.dc, 0, 0, 4, 4, dc, 0, 0, 2, 2, SRCCOPY));
    }
    EXPECT_EQ(CreateCompatibleDC(deletedDc), nullptr);
    HGDIOBJ notBitmaps[] = {nullptr, deletedBitmap, good.dc, reinterpret_cast<HGDIOBJ>(std::uintptr_t{0x1234503})};
    for (HGDIOBJ object : notBitmaps) {
        EXPECT_EQ(SelectObject(good.dc, object), nullptr);
        EXPECT_FALSE(DeleteObject(object));
        EXPECT_EQ(GetObjectA(object, sizeof(BITMAP), nullptr), 0);
    }
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetStockObject(99), nullptr);
    EXPECT_EQ(GetPixel(good.dc, 0, 0), 0u);  // the good DCs still work
    EXPECT_EQ(SetPixel(window, 1, 1, 0x0000FF), 0x0000FFu);
    EXPECT_EQ(GetPixel(window, 1, 1), 0x0000FFu);
}

TEST_F(Gdi, ABitmapLivesInOneDcAndCannotBeDeletedThere) {
    HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateBitmap(2, 2, 1, 32, nullptr);
    HGDIOBJ firstStart = SelectObject(first, b);
    ASSERT_NE(firstStart, nullptr);
    EXPECT_EQ(SelectObject(second, b), nullptr);
    EXPECT_EQ(SelectObject(first, b), b);  // already there
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_EQ(SelectObject(second, firstStart), nullptr);  // another DC's start bitmap stays home

    EXPECT_TRUE(DeleteDC(first));  // releases b
    EXPECT_NE(SelectObject(second, b), nullptr);
    EXPECT_EQ(DepthOf(firstStart), 0);  // gone with its DC
    HGDIOBJ secondStart = SelectObject(second, CreateBitmap(1, 1, 1, 32, nullptr));
    EXPECT_EQ(secondStart, b);
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(DepthOf(b), 0);
}

TEST_F(Gdi, StockObjectsSurviveDeleteObject) {
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    ASSERT_NE(white, nullptr);
    EXPECT_NE(GetStockObject(BLACK_BRUSH), white);
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ start = SelectObject(dc, CreateBitmap(1, 1, 1, 32, nullptr));
    EXPECT_TRUE(DeleteObject(start));
    EXPECT_EQ(DepthOf(start), 1);
    EXPECT_NE(SelectObject(dc, start), nullptr);
}

// ---------------------------------------------------------------- BitBlt

TEST_F(Gdi, BitBltCopiesOnlyWhatLiesInBothBitmaps) {
    struct Case {
        int x, y, w, h, sx, sy;
    } cases[] = {
        {0, 0, 4, 3, 0, 0},     {1, 1, 4, 3, 0, 0},   {-2, -1, 4, 3, 0, 0}, {0, 0, 4, 3, 2, 1},
        {0, 0, 4, 3, -3, -1},   {1, 0, 2, 2, 1, 1},   {0, 0, 0, 3, 0, 0},   {5, 0, 4, 3, 0, 0},
        {0, 0, 4, 3, 9, 9},     {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN},
        {INT_MIN, 0, INT_MAX, 3, 0, 0},
    };
    for (const Case& k : cases) {
        Canvas src(4, 3), dst(4, 3, 32, 0xEEEEEE);
        Paint(src);
        EXPECT_TRUE(BitBlt(dst.dc, k.x, k.y, k.w, k.h, src.dc, k.sx, k.sy, SRCCOPY));
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y) {
                long long i = static_cast<long long>(x) - k.x, j = static_cast<long long>(y) - k.y;
                long long sx = k.sx + i, sy = k.sy + j;
                bool copied = i >= 0 && i < k.w && j >= 0 && j < k.h && sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
                COLORREF expected = copied ? Pattern(static_cast<int>(sx), static_cast<int>(sy)) : 0xEEEEEE;
                EXPECT_EQ(GetPixel(dst.dc, x, y), expected) << "case " << (&k - cases) << " at " << x << "," << y;
            }
    }
}

TEST_F(Gdi, BitBltWithinOneBitmapCopiesFromASnapshot) {
    struct Case {
        int x, y, w, h, sx, sy;
    } cases[] = {{1, 1, 4, 4, 0, 0}, {0, 0, 4, 4, 1, 1}, {0, 1, 5, 4, 0, 0}, {0, 0, 5, 4, 0, 1},
                 {2, 0, 3, 5, 0, 0}, {0, 0, 3, 5, 2, 0}, {0, 0, 5, 5, 0, 0}};
    for (const Case& k : cases) {
        Canvas c(5, 5);
        Paint(c);
        std::vector<COLORREF> before = c.Pixels();
        EXPECT_TRUE(BitBlt(c.dc, k.x, k.y, k.w, k.h, c.dc, k.sx, k.sy, SRCCOPY));
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y) {
                int i = x - k.x, j = y - k.y;
                bool copied = i >= 0 && i < k.w && j >= 0 && j < k.h;
                COLORREF expected = copied ? before[(k.sy + j) * 5 + k.sx + i] : before[y * 5 + x];
                EXPECT_EQ(GetPixel(c.dc, x, y), expected) << "case " << (&k - cases) << " at " << x << "," << y;
            }
    }
}

TEST_F(Gdi, BitBltConvertsToTheDestinationFormat) {
    Canvas src(2, 1);
    SetPixel(src.dc, 0, 0, 0x123456);
    SetPixel(src.dc, 1, 0, 0x808080);
    Canvas sixteen(2, 1, 16), mono(2, 1, 1), deep(2, 1, 24);
    for (Canvas* dst : {&sixteen, &mono, &deep}) EXPECT_TRUE(BitBlt(dst->dc, 0, 0, 2, 1, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(sixteen.Pixels(), (std::vector<COLORREF>{0x103152, 0x848484}));
    EXPECT_EQ(mono.Pixels(), (std::vector<COLORREF>{0x000000, 0xFFFFFF}));
    EXPECT_EQ(deep.Pixels(), (std::vector<COLORREF>{0x123456, 0x808080}));
}

TEST_F(Gdi, BlitsRefuseWhatTheyCannotDo) {
    Canvas src(2, 2, 32, 0x111111), dst(4, 4, 32, 0xEEEEEE);
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 0x00EE0086));
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, -2, 2, src.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, 0x00EE0086));
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, -4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, -2, SRCCOPY));
    EXPECT_EQ(dst.Pixels(), std::vector<COLORREF>(16, 0xEEEEEE));
}

// ---------------------------------------------------------------- StretchBlt

TEST_F(Gdi, StretchBltRepeatsPixelsWhenEnlarging) {
    Canvas src(3, 2), dst(6, 4);
    Paint(src);
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 6, 4, src.dc, 0, 0, 3, 2, SRCCOPY));
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_EQ(GetPixel(dst.dc, x, y), Pattern(x / 2, y / 2)) << x << "," << y;

    Canvas wide(7, 1);
    EXPECT_TRUE(StretchBlt(wide.dc, 0, 0, 7, 1, src.dc, 0, 0, 3, 1, SRCCOPY));
    const int from[] = {0, 0, 0, 1, 1, 2, 2};  // floor(i * 3 / 7)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(GetPixel(wide.dc, x, 0), Pattern(from[x], 0)) << x;
}

TEST_F(Gdi, StretchBltAndsThePixelsThatFallTogether) {
    Canvas src(4, 2), dst(2, 1, 32, 0xEEEEEE);
    const COLORREF colours[4][2] = {{0xFF00FF, 0xFFFFFF}, {0x00FFFF, 0xFFFFFF},  // -> 0x0000FF
                                    {0x0F0F0F, 0xF0F0F0}, {0x123456, 0x123456}}; // -> 0x000000
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) SetPixel(src.dc, x, y, colours[x][y]);
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(dst.Pixels(), (std::vector<COLORREF>{0x0000FF, 0x000000}));

    Canvas three(3, 1), two(2, 1);  // source 0 and 1 fall on 0, source 2 on 1
    SetPixel(three.dc, 0, 0, 0x00FF0F);
    SetPixel(three.dc, 1, 0, 0xF0FFFF);
    SetPixel(three.dc, 2, 0, 0x654321);
    EXPECT_TRUE(StretchBlt(two.dc, 0, 0, 2, 1, three.dc, 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(two.Pixels(), (std::vector<COLORREF>{0x00FF0F, 0x654321}));

    Canvas sixteen(1, 1, 16);  // an AND of two 16-bit colours is held as a 16-bit colour again
    Canvas pair(2, 1, 16);
    SetPixel(pair.dc, 0, 0, 0x191919);
    SetPixel(pair.dc, 1, 0, 0x292929);
    EXPECT_TRUE(StretchBlt(sixteen.dc, 0, 0, 1, 1, pair.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(sixteen.dc, 0, 0), 0x080808u);  // 0x19 & 0x29 = 0x09
}

TEST_F(Gdi, InHalftoneModeAShrinkingStretchAveragesEachChannelRoundedToNearest) {
    struct Case {
        const char* name;
        int srcW, srcH, w, h;
        std::vector<COLORREF> source;  // rows
        std::vector<COLORREF> want;
        UINT depth = 32;
    } cases[] = {
        {"a 2 x 2 block, each channel on its own", 2, 2, 1, 1, {0x000001, 0x000102, 0x010000, 0x020304}, {0x010102}},
        {"1.5 rounds up, 0.25 down and 0.75 up", 2, 2, 1, 1, {0x000001, 0x010001, 0x010002, 0x010102}, {0x010002}},
        {"white and black: 127.5 becomes 128", 2, 1, 1, 1, {0xFFFFFF, 0x000000}, {0x808080}},
        {"a 3 x 3 block", 3, 3, 1, 1, {0, 0, 0, 0, 0x0000FF, 0, 0, 0, 0x000009}, {0x00001D}},
        {"uneven spans: source 0 and 1 fall on 0, source 2 on 1", 3, 1, 2, 1, {0x000010, 0x000020, 0x654321},
         {0x000018, 0x654321}},
        {"into 16 bits: the mean is held as a 16-bit colour", 2, 1, 1, 1, {0x191919, 0x292929}, {0x212121}, 16},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas src(k.srcW, k.srcH), dst(k.w, k.h, k.depth, 0xEEEEEE);
        for (int y = 0; y < k.srcH; ++y)
            for (int x = 0; x < k.srcW; ++x) SetPixel(src.dc, x, y, k.source[static_cast<std::size_t>(y * k.srcW + x)]);
        EXPECT_EQ(SetStretchBltMode(dst.dc, HALFTONE), BLACKONWHITE);
        EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, k.w, k.h, src.dc, 0, 0, k.srcW, k.srcH, SRCCOPY));
        EXPECT_EQ(dst.Pixels(), k.want);
    }
}

TEST_F(Gdi, HalftoneModeStillRepeatsPixelsWhenEnlargingAndIsKeptPerDc) {
    Canvas src(2, 1), dst(4, 1), other(1, 1);
    SetPixel(src.dc, 0, 0, 0x102030);
    SetPixel(src.dc, 1, 0, 0x405060);
    EXPECT_EQ(GetStretchBltMode(dst.dc), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dst.dc, HALFTONE), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dst.dc, 2), 0) << "a mode it does not know";
    EXPECT_EQ(SetStretchBltMode(nullptr, HALFTONE), 0);
    EXPECT_EQ(GetStretchBltMode(dst.dc), HALFTONE);
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.Pixels(), (std::vector<COLORREF>{0x102030, 0x102030, 0x405060, 0x405060}));
    EXPECT_TRUE(StretchBlt(other.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(other.dc, 0, 0), 0x000020u) << "another DC still ANDs";
}

TEST_F(Gdi, StretchBltLeavesPixelsWhoseSourceIsOutside) {
    Canvas src(2, 2, 32, 0x333333), dst(4, 4, 32, 0xEEEEEE);
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 1, 0, 2, 2, SRCCOPY));
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_EQ(GetPixel(dst.dc, x, y), x < 2 ? 0x333333u : 0xEEEEEEu) << x << "," << y;
}

// A clipped paint must show exactly what a full paint shows there: a window uncovered in part.
TEST_F(Gdi, ClippedStretchBltGivesTheSamePixelsAsAFullOne) {
    Canvas image(9, 7);
    Paint(image);
    struct Case {
        int w, h;
        RECT clip;
    } cases[] = {{18, 14, {3, 5, 11, 9}}, {18, 14, {0, 0, 1, 1}}, {4, 3, {1, 1, 3, 2}},
                 {4, 3, {0, 0, 4, 3}},    {27, 5, {7, 2, 20, 4}}};
    for (const Case& k : cases) {
        Canvas full(k.w + 2, k.h + 3, 32, 0xEEEEEE);
        EXPECT_TRUE(StretchBlt(full.dc, 1, 2, k.w, k.h, image.dc, 0, 0, 9, 7, SRCCOPY));
        Canvas framebuffer(k.w + 2, k.h + 3, 32, 0xEEEEEE);
        framebuffer.Release();
        HDC window = core::gdi::CreateSurfaceDC(framebuffer.bitmap, POINT{0, 0}, k.clip);
        EXPECT_TRUE(StretchBlt(window, 1, 2, k.w, k.h, image.dc, 0, 0, 9, 7, SRCCOPY));
        for (int x = 0; x < k.w + 2; ++x)
            for (int y = 0; y < k.h + 3; ++y) {
                bool inClip = x >= k.clip.left && x < k.clip.right && y >= k.clip.top && y < k.clip.bottom;
                EXPECT_EQ(GetPixel(window, x, y), inClip ? GetPixel(full.dc, x, y) : CLR_INVALID)
                    << k.w << " x " << k.h << " at " << x << "," << y;
            }
        DeleteDC(window);
    }
}

TEST_F(Gdi, StretchBltWithinOneBitmapReadsTheOldPixels) {
    Canvas c(4, 4);
    Paint(c);
    EXPECT_TRUE(StretchBlt(c.dc, 0, 0, 4, 4, c.dc, 0, 0, 2, 2, SRCCOPY));
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_EQ(GetPixel(c.dc, x, y), Pattern(x / 2, y / 2)) << x << "," << y;
}

// Large blits move pixels in tiles and blocks; every pixel must still be the one its source gives,
// at the blocks' seams, at odd sizes and at the edges of a clip, in either layout.
TEST_F(Gdi, LargeBlitsGiveEveryPixelItsSource) {
    constexpr int kW = 2003, kH = 1403;
    auto colour = [](int x, int y) { return static_cast<COLORREF>((x * 2654435761u ^ y * 40503u) & 0xFFFFFF); };
    Canvas image(kW, kH);
    for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y) SetPixel(image.dc, x, y, colour(x, y));
    struct Case {
        int w, h, srcW, srcH;
        RECT clip;
        core::PixelLayout layout;
        int mode = BLACKONWHITE;
    } cases[] = {
        {1001, 701, 2002, 1402, {0, 0, 1003, 703}, core::PixelLayout::Rows},     // halved, whole
        {1001, 701, 2002, 1402, {3, 5, 998, 699}, core::PixelLayout::Rows},      // halved, clipped
        {1001, 701, 2002, 1402, {1, 2, 1000, 700}, core::PixelLayout::Columns},  // halved, into columns
        {1801, 1203, 1801, 1203, {7, 1, 1802, 1200}, core::PixelLayout::Rows},   // turned into rows
        {1802, 1202, 901, 601, {5, 3, 1799, 1201}, core::PixelLayout::Rows},     // doubled, clipped
        {1001, 701, 2002, 1402, {3, 5, 998, 699}, core::PixelLayout::Rows, HALFTONE},      // averaged, clipped
        {1001, 701, 2002, 1402, {1, 2, 1000, 700}, core::PixelLayout::Columns, HALFTONE},  // averaged into columns
        {500, 350, 2000, 1400, {0, 3, 499, 352}, core::PixelLayout::Rows, HALFTONE},       // 4 x 4 blocks averaged
        {250, 175, 2000, 1400, {0, 0, 252, 177}, core::PixelLayout::Rows},                 // 8 x 8 blocks ANDed
        {250, 175, 2000, 1400, {1, 1, 249, 170}, core::PixelLayout::Columns, HALFTONE},    // 8 x 8 averaged, columns
        {100, 70, 2000, 1400, {0, 0, 102, 72}, core::PixelLayout::Rows, HALFTONE},         // 20 x 20 averaged
    };
    // The AND or the mean of the n x n block at (n i, n j).
    auto shrunk = [&](int n, int i, int j, int mode) {
        COLORREF all = 0xFFFFFF;
        std::uint64_t sums[3] = {};
        for (int x = n * i; x < n * i + n; ++x)
            for (int y = n * j; y < n * j + n; ++y) {
                all &= colour(x, y);
                for (int c = 0; c < 3; ++c) sums[c] += colour(x, y) >> 8 * c & 0xFF;
            }
        if (mode != HALFTONE) return all;
        std::uint64_t count = static_cast<std::uint64_t>(n) * n;
        COLORREF mean = 0;
        for (int c = 0; c < 3; ++c) mean |= static_cast<COLORREF>((sums[c] + count / 2) / count) << 8 * c;
        return mean;
    };
    for (const Case& k : cases) {
        int fw = k.w + 2, fh = k.h + 2;
        HBITMAP framebuffer = CreateBitmap(fw, fh, 1, 32, nullptr);
        core::gdi::BitmapOf(framebuffer)->layout = k.layout;
        HDC window = core::gdi::CreateSurfaceDC(framebuffer, POINT{0, 0}, RECT{0, 0, fw, fh});
        RECT all{0, 0, fw, fh};
        FillRect(window, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HDC clipped = core::gdi::CreateSurfaceDC(framebuffer, POINT{0, 0}, k.clip);
        SetStretchBltMode(clipped, k.mode);
        EXPECT_TRUE(StretchBlt(clipped, 1, 1, k.w, k.h, image.dc, 0, 0, k.srcW, k.srcH, SRCCOPY));
        int wrong = 0;
        for (int x = 0; x < fw && wrong < 5; ++x)
            for (int y = 0; y < fh && wrong < 5; ++y) {
                int i = x - 1, j = y - 1;
                bool drawn = x >= k.clip.left && x < k.clip.right && y >= k.clip.top && y < k.clip.bottom && i >= 0 &&
                             i < k.w && j >= 0 && j < k.h;
                COLORREF want = 0xFFFFFF;
                if (drawn && k.w < k.srcW)
                    want = shrunk(k.srcW / k.w, i, j, k.mode);
                else if (drawn)
                    want = colour(i * k.srcW / k.w, j * k.srcH / k.h);
                COLORREF got = GetPixel(window, x, y);
                if (got != want) ++wrong;
                EXPECT_EQ(got, want) << k.w << " x " << k.h << " at " << x << "," << y;
            }
        DeleteDC(clipped);
        DeleteDC(window);
    }
}

// ---------------------------------------------------------------- window surfaces and the screen

TEST_F(Gdi, ASurfaceDcDrawsAtItsOffsetWithinItsClip) {
    HBITMAP framebuffer = CreateBitmap(6, 5, 1, 32, nullptr);
    HDC dc = core::gdi::CreateSurfaceDC(framebuffer, POINT{2, 1}, RECT{0, 0, 3, 2});
    EXPECT_EQ(SetPixel(dc, 0, 0, 0x0000FF), 0x0000FFu);
    EXPECT_EQ(SetPixel(dc, 3, 0, 0x0000FF), CLR_INVALID);   // outside the clip
    EXPECT_EQ(SetPixel(dc, -1, 0, 0x0000FF), CLR_INVALID);  // outside the clip, inside the framebuffer
    EXPECT_EQ(GetPixel(dc, 2, 1), 0u);
    EXPECT_EQ(GetPixel(dc, 2, 2), CLR_INVALID);

    HDC whole = core::gdi::CreateSurfaceDC(framebuffer, POINT{0, 0}, RECT{0, 0, 6, 5});
    EXPECT_EQ(GetPixel(whole, 2, 1), 0x0000FFu);
    EXPECT_EQ(GetPixel(whole, 0, 0), 0u);

    Canvas block(2, 2, 32, 0x00FF00);  // a blit lands at the offset and is cut to the clip
    EXPECT_TRUE(BitBlt(dc, 2, 1, 2, 2, block.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(whole, 4, 2), 0x00FF00u);
    EXPECT_EQ(GetPixel(whole, 5, 2), 0u);
    EXPECT_EQ(GetPixel(whole, 4, 3), 0u);
    EXPECT_EQ(SelectObject(whole, block.bitmap), nullptr);  // only memory DCs take bitmaps
}

TEST_F(Gdi, SurfaceDcsFollowTheirFramebuffer) {
    HBITMAP framebuffer = CreateBitmap(2, 2, 1, 32, nullptr);
    HDC dc = core::gdi::CreateSurfaceDC(framebuffer, POINT{0, 0}, RECT{0, 0, 100, 100});
    core::Bitmap* b = core::gdi::BitmapOf(framebuffer);
    ASSERT_NE(b, nullptr);
    b->width = 50;
    b->height = 40;
    b->pixels.assign(50 * 40, 0x445566);
    core::gdi::SurfaceChanged(framebuffer);
    EXPECT_EQ(GetPixel(dc, 49, 39), 0x445566u);
    EXPECT_EQ(GetPixel(dc, 50, 0), CLR_INVALID);

    core::gdi::DestroyBitmap(framebuffer);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, 0, 0, 0), CLR_INVALID);
    Canvas src(2, 2);
    EXPECT_TRUE(BitBlt(dc, 0, 0, 2, 2, src.dc, 0, 0, SRCCOPY));
    EXPECT_TRUE(DeleteDC(dc));

    Canvas memory(3, 3);  // a memory DC whose bitmap goes away holds its start bitmap again
    core::gdi::DestroyBitmap(memory.bitmap);
    EXPECT_EQ(GetPixel(memory.dc, 1, 1), CLR_INVALID);
    EXPECT_EQ(DepthOf(SelectObject(memory.dc, CreateBitmap(1, 1, 1, 32, nullptr))), 1);

    HDC nowhere = core::gdi::CreateSurfaceDC(nullptr, POINT{0, 0}, RECT{0, 0, 10, 10});
    ASSERT_NE(nowhere, nullptr);
    EXPECT_EQ(GetPixel(nowhere, 0, 0), CLR_INVALID);
    EXPECT_TRUE(DeleteDC(nowhere));
}

TEST_F(Gdi, TheScreenDcHoldsNoPixels) {
    HDC screen = core::gdi::CreateScreenDC();
    EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(screen, 0, 0, 0), CLR_INVALID);
    HBITMAP b = CreateCompatibleBitmap(screen, 10, 10);
    EXPECT_EQ(SelectObject(screen, b), nullptr);
    HDC memory = CreateCompatibleDC(screen);
    EXPECT_NE(SelectObject(memory, b), nullptr);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteDC(screen));
}

// ---------------------------------------------------------------- GetDIBits

std::vector<BYTE> ReadRows(HDC dc, HBITMAP b, int depth, LONG height, UINT start, UINT lines, std::size_t size,
                           int* result) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    BITMAP record{};
    GetObjectA(b, sizeof record, &record);
    info.bmiHeader.biWidth = record.bmWidth;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(depth);
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<BYTE> bits(size + 4, 0xCD);  // 4 guard bytes
    *result = GetDIBits(dc, b, start, lines, bits.data(), &info, DIB_RGB_COLORS);
    return bits;
}

TEST_F(Gdi, GetDIBitsWritesBottomUpPaddedRows) {
    HDC screen = core::gdi::CreateScreenDC();
    Canvas c(3, 2);
    const COLORREF colours[2][3] = {{0x010203, 0x040506, 0x070809}, {0x0A0B0C, 0x0D0E0F, 0x101112}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) SetPixel(c.dc, x, y, colours[y][x]);
    c.Release();
    int lines = 0;

    std::vector<BYTE> rows24 = ReadRows(screen, c.bitmap, 24, 2, 0, 2, 24, &lines);
    EXPECT_EQ(lines, 2);
    const std::vector<BYTE> expected24 = {
        0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0, 0, 0,  // the bottom row first
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0, 0, 0,  // then the top row
        0xCD, 0xCD, 0xCD, 0xCD};
    EXPECT_EQ(rows24, expected24);

    std::vector<BYTE> rows32 = ReadRows(screen, c.bitmap, 32, -2, 0, 2, 24, &lines);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(std::vector<BYTE>(rows32.begin(), rows32.begin() + 4), (std::vector<BYTE>{0x01, 0x02, 0x03, 0}));
    EXPECT_EQ(std::vector<BYTE>(rows32.begin() + 12, rows32.begin() + 16), (std::vector<BYTE>{0x0A, 0x0B, 0x0C, 0}));

    std::vector<BYTE> second = ReadRows(screen, c.bitmap, 24, 2, 1, 5, 12, &lines);
    EXPECT_EQ(lines, 1);  // only scan line 1, the top row, is left from line 1 on
    EXPECT_EQ(std::vector<BYTE>(second.begin(), second.begin() + 3), (std::vector<BYTE>{0x01, 0x02, 0x03}));
    EXPECT_EQ(second[12], 0xCD);
}

TEST_F(Gdi, GetDIBitsPacksSixteenBitWordsAs555) {
    HDC screen = core::gdi::CreateScreenDC();
    Canvas c(5, 1);
    const COLORREF colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x103152};
    for (int x = 0; x < 5; ++x) SetPixel(c.dc, x, 0, colours[x]);
    c.Release();
    int lines = 0;
    std::vector<BYTE> row = ReadRows(screen, c.bitmap, 16, 1, 0, 1, 12, &lines);
    EXPECT_EQ(lines, 1);
    const std::vector<BYTE> expected = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F,
                                        0xC2, 0x28, 0, 0, 0xCD, 0xCD, 0xCD, 0xCD};
    EXPECT_EQ(row, expected);
}

TEST_F(Gdi, GetDIBitsRefusesWhatItCannotWrite) {
    HDC screen = core::gdi::CreateScreenDC();
    Canvas c(3, 2, 32, 0x445566);
    int lines = -1;
    std::vector<BYTE> bits = ReadRows(screen, c.bitmap, 24, 2, 0, 2, 24, &lines);
    EXPECT_EQ(lines, 0);  // still selected
    EXPECT_EQ(bits, std::vector<BYTE>(28, 0xCD));
    c.Release();

    struct Case {
        int depth;
        LONG height;
        UINT start, lines;
    } cases[] = {{8, 2, 0, 2}, {1, 2, 0, 2}, {24, 3, 0, 3}, {24, 2, 2, 1}, {24, 2, 0, 0}, {24, 2, UINT_MAX, 2}};
    for (const Case& k : cases) {
        bits = ReadRows(screen, c.bitmap, k.depth, k.height, k.start, k.lines, 24, &lines);
        EXPECT_EQ(lines, 0) << k.depth << " bpp, height " << k.height << ", from " << k.start;
        EXPECT_EQ(bits, std::vector<BYTE>(28, 0xCD));
    }

    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, 3, 2, 1, 24, BI_BITFIELDS, 0, 0, 0, 0, 0};
    BYTE buffer[32];
    EXPECT_EQ(GetDIBits(screen, c.bitmap, 0, 2, buffer, &info, DIB_RGB_COLORS), 0);
    info.bmiHeader.biCompression = BI_RGB;
    EXPECT_EQ(GetDIBits(screen, c.bitmap, 0, 2, buffer, &info, 1), 0);
    EXPECT_EQ(GetDIBits(screen, c.bitmap, 0, 2, buffer, nullptr, DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetDIBits(nullptr, c.bitmap, 0, 2, buffer, &info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetDIBits(screen, nullptr, 0, 2, buffer, &info, DIB_RGB_COLORS), 0);
    info.bmiHeader.biSize = 12;
    EXPECT_EQ(GetDIBits(screen, c.bitmap, 0, 2, buffer, &info, DIB_RGB_COLORS), 0);
}

TEST_F(Gdi, GetDIBitsWithoutABufferFillsTheHeader) {
    HDC screen = core::gdi::CreateScreenDC();
    HBITMAP b = CreateBitmap(3, 5, 1, 24, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_NE(GetDIBits(screen, b, 0, 0, nullptr, &info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(info.bmiHeader.biWidth, 3);
    EXPECT_EQ(info.bmiHeader.biHeight, 5);
    EXPECT_EQ(info.bmiHeader.biBitCount, 24);
    EXPECT_EQ(info.bmiHeader.biCompression, BI_RGB);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 60u);
    info.bmiHeader.biBitCount = 32;
    EXPECT_NE(GetDIBits(screen, b, 0, 0, nullptr, &info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 60u);
}

TEST_F(Gdi, GetDIBitsReadsLargeBitmapsInFull) {
    // Wider and taller than one transposition tile, with sizes that are not multiples of it.
    HDC screen = core::gdi::CreateScreenDC();
    Canvas c(131, 70);
    Paint(c);
    c.Release();
    int lines = 0;
    std::vector<BYTE> bits = ReadRows(screen, c.bitmap, 24, 70, 0, 70, 132 * 3 * 70, &lines);
    ASSERT_EQ(lines, 70);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 131; ++x) {
            const BYTE* p = &bits[static_cast<std::size_t>(69 - y) * 396 + x * 3];
            ASSERT_EQ(RGB(p[2], p[1], p[0]), Pattern(x, y)) << x << "," << y;
        }
    EXPECT_EQ(bits[132 * 3 * 70], 0xCD);
}

}  // namespace

namespace {

TEST(GdiFill, FillRectPaintsItsBrushWithinTheBitmapOnly) {
    win32::HDC dc = win32::CreateCompatibleDC(nullptr);
    win32::HBITMAP bitmap = win32::CreateBitmap(4, 3, 1, 16, nullptr);
    win32::HGDIOBJ previous = win32::SelectObject(dc, bitmap);
    win32::RECT area{2, 1, 10, 10};
    EXPECT_EQ(win32::FillRect(dc, &area, static_cast<win32::HBRUSH>(win32::GetStockObject(win32::WHITE_BRUSH))), 1);
    EXPECT_EQ(win32::GetPixel(dc, 2, 1), 0xFFFFFFu);
    EXPECT_EQ(win32::GetPixel(dc, 3, 2), 0xFFFFFFu);
    EXPECT_EQ(win32::GetPixel(dc, 1, 1), 0u);
    EXPECT_EQ(win32::GetPixel(dc, 2, 0), 0u);
    EXPECT_EQ(win32::FillRect(dc, &area, nullptr), 0);
    win32::SelectObject(dc, previous);
    win32::DeleteObject(bitmap);
    win32::DeleteDC(dc);
}

}  // namespace
