// The platform's bitmap loader and LoadImageA / LoadBitmapA for bitmaps.
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/core_inspection.h"

namespace {

using namespace win32;
using bmp_bytes::Bytes;
using bmp_bytes::Cat;
using bmp_bytes::Dwords;
using bmp_bytes::File;
using bmp_bytes::Info;
using bmp_bytes::Quads;
using bmp_bytes::Triples;
using bmp_bytes::Words;
using core::Bitmap;
using core::DecodeBmp;

// COLORREF values with red in the low byte, so kA is 0x1E140A and appears in a file as the bytes
// 1E 14 0A. The three channels of kA, kB and kC differ from one another, so a decoder that swaps
// red and blue gives other colours.
constexpr COLORREF kA = RGB(10, 20, 30);
constexpr COLORREF kB = RGB(200, 100, 50);
constexpr COLORREF kC = RGB(0, 128, 255);
constexpr COLORREF kD = RGB(255, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

using Rows = std::vector<std::vector<COLORREF>>;  // top row first

// One well-formed file with everything the decoder should report about it. The palette holds just
// the entries the file stores and stays empty above 8 bits, where pixels carry their own colours.
// The rows are in display order, whatever order the file uses.
struct Variant {
    const char* name;
    Bytes file;
    int bitsPerPixel;
    std::vector<COLORREF> palette;
    Rows rows;
};

// Each file shows one variant; its pixel bytes are written out as the file stores them, bottom
// row first unless the height is negative.
std::vector<Variant> Variants() {
    // For a 4 x 3 image with kA to kD as indices 0 to 3. The first run leaves x at 2, the delta
    // moves to x 3 in row 1, and the absolute run fills x 0 to 2 of row 2. Skipped pixels and the
    // last one of row 2 keep index 0, so they are expected as kA. The stream is 18 bytes long,
    // which the header repeats as sizeImage.
    const Bytes rle8 = {
        0x02, 0x01,                          // row 0: two of index 1
        0x00, 0x02, 0x01, 0x01,              // delta: one right, one up
        0x01, 0x02,                          // row 1, x 3: one of index 2
        0x00, 0x00,                          // end of line
        0x00, 0x03, 0x03, 0x02, 0x01, 0x00,  // row 2: absolute 3, 2, 1, padded to a word
        0x00, 0x01,                          // end of bitmap
    };
    // For a 5 x 2 image. The high nibble is the left pixel, so 0x12 with count 2 gives 1, 2. The
    // delta skips x 2 and 3, which stay index 0. Five absolute nibbles take three bytes, and the
    // fourth byte is padding that a decoder has to step over to find the end of bitmap.
    const Bytes rle4 = {
        0x02, 0x12,                          // row 0: 1, 2
        0x00, 0x02, 0x02, 0x00,              // delta: two right
        0x01, 0x30,                          // x 4: 3
        0x00, 0x00,                          // end of line
        0x00, 0x05, 0x32, 0x10, 0x30, 0x00,  // row 1: absolute 3, 2, 1, 0, 3, padded to a word
        0x00, 0x01,                          // end of bitmap
    };
    // In the first entry 0xA0 is binary 1010, so the file's first row is kB, kA, kB and is
    // expected last. Channels narrower than a byte are scaled with rounding: five-bit 16 gives 16
    // * 255 / 31 = 132, and six-bit 32 gives 130. In the padded RLE8 entry a run of 4 in a row of
    // 3 loses its last pixel instead of spilling into the next row, and its final run, which lies
    // above the top row, ends the image without an end of bitmap. Keep each file free of spare
    // trailing bytes, or FileCutAnywhereIsRefused fails.
    return {
        {"core header, 1 bit, three-byte colour table",
         File(Cat({bmp_bytes::Core(3, 2, 1), Triples({kA, kB})}), {0xA0, 0, 0, 0, 0x60, 0, 0, 0}), 1, {kA, kB},
         {{kA, kB, kB}, {kB, kA, kB}}},
        {"core header, 24 bits",
         File(bmp_bytes::Core(2, 2, 24), Cat({Triples({kC, kD}), {0, 0}, Triples({kA, kB}), {0, 0}})), 24, {},
         {{kA, kB}, {kC, kD}}},
        {"short OS/2 header, 4 bits, full table",
         File(Cat({Info({.size = 16, .width = 3, .height = 2, .bitCount = 4}),
                   Quads({kA, kB, kC, kD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kWhite})}),
              {0x3F, 0x10, 0, 0, 0x22, 0x30, 0, 0}),
         4, {kA, kB, kC, kD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kWhite}, {{kC, kC, kD}, {kD, kWhite, kB}}},
        {"full OS/2 header, 8 bits, two colours",
         File(Cat({Info({.size = 64, .width = 2, .bitCount = 8, .colorsUsed = 2}), Quads({kA, kB})}), {1, 0, 0, 0}), 8,
         {kA, kB}, {{kB, kA}}},
        {"8 bits, short table: an index beyond it reads black",
         File(Cat({Info({.width = 3, .bitCount = 8, .colorsUsed = 2}), Quads({kA, kB})}), {1, 0, 5, 0}), 8, {kA, kB},
         {{kB, kA, kBlack}}},
        {"8 bits, pixels at bfOffBits after a gap",
         File(Cat({Info({.width = 1, .bitCount = 8, .colorsUsed = 2}), Quads({kA, kB})}), {1, 0, 0, 0}, 6), 8, {kA, kB},
         {{kB}}},
        {"16 bits, 5-5-5 by default, top bit unused",
         File(Info({.width = 4, .bitCount = 16}), Words({0x7C00, 0x03E0, 0x8001, 0x0210})), 16, {},
         {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 8), RGB(0, 132, 132)}}},
        {"16 bits, 5-6-5 masks after a 40-byte header",
         File(Cat({Info({.width = 3, .bitCount = 16, .compression = BI_BITFIELDS}), Dwords({0xF800, 0x07E0, 0x001F})}),
              Cat({Words({0xF800, 0x0020, 0x041F}), {0, 0}})),
         16, {}, {{RGB(255, 0, 0), RGB(0, 4, 0), RGB(0, 130, 255)}}},
        {"V2 header, 16 bits, 5-6-5 masks inside it",
         File(Info({.size = 52, .width = 2, .bitCount = 16, .compression = BI_BITFIELDS, .masks = {0xF800, 0x07E0, 0x001F}}),
              Words({0x07E0, 0xFFFF})),
         16, {}, {{RGB(0, 255, 0), kWhite}}},
        {"V4 header, 16 bits without BI_BITFIELDS ignores its masks",
         File(Info({.size = 108, .width = 1, .bitCount = 16, .masks = {0xF800, 0x07E0, 0x001F}}), {0x00, 0x7C, 0, 0}), 16,
         {}, {{RGB(255, 0, 0)}}},
        {"V5 header, 16 bits, 4-4-4 masks",
         File(Info({.size = 124, .width = 2, .bitCount = 16, .compression = BI_BITFIELDS, .masks = {0x0F00, 0x00F0, 0x000F}}),
              Words({0x0F80, 0x00F1})),
         16, {}, {{RGB(255, 136, 0), RGB(0, 255, 17)}}},
        {"24 bits, rows padded to four bytes",
         File(Info({.width = 3, .height = 2}),
              {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0, 0, 0,
               0x1E, 0x14, 0x0A, 0x32, 0x64, 0xC8, 0xFF, 0xFF, 0xFF, 0, 0, 0}),
         24, {}, {{kA, kB, kWhite}, {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0)}}},
        {"24 bits, top row first",
         File(Info({.width = 1, .height = -2}), Cat({Triples({kA}), {0}, Triples({kB}), {0}})), 24, {}, {{kA}, {kB}}},
        {"32 bits, B, G, R and an unused byte",
         File(Info({.width = 2, .bitCount = 32}), {0x1E, 0x14, 0x0A, 0xFF, 0x32, 0x64, 0xC8, 0x80}), 32, {},
         {{kA, kB}}},
        {"32 bits, 10-10-10 masks after a 40-byte header",
         File(Cat({Info({.width = 1, .bitCount = 32, .compression = BI_BITFIELDS}),
                   Dwords({0x3FF00000, 0x000FFC00, 0x000003FF})}),
              Dwords({0x3FF80001})),
         32, {}, {{RGB(255, 128, 0)}}},
        {"V3 header, 32 bits, red in the low byte and an alpha mask",
         File(Info({.size = 56, .width = 1, .bitCount = 32, .compression = BI_BITFIELDS,
                    .masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}}),
              Dwords({0x80112233})),
         32, {}, {{RGB(0x33, 0x22, 0x11)}}},
        {"RLE8: runs, delta, end of line, odd absolute run, early end; pixels never reached are index 0",
         File(Cat({Info({.width = 4, .height = 3, .bitCount = 8, .compression = BI_RLE8, .sizeImage = 18, .colorsUsed = 4}),
                   Quads({kA, kB, kC, kD})}),
              rle8),
         8, {kA, kB, kC, kD}, {{kD, kC, kB, kA}, {kA, kA, kA, kC}, {kB, kB, kA, kA}}},
        {"RLE4: alternating nibbles, delta, end of line, odd absolute run",
         File(Cat({Info({.width = 5, .height = 2, .bitCount = 4, .compression = BI_RLE4, .sizeImage = 18, .colorsUsed = 4}),
                   Quads({kA, kB, kC, kD})}),
              rle4),
         4, {kA, kB, kC, kD}, {{kD, kC, kB, kA, kD}, {kB, kC, kA, kA, kD}}},
        {"RLE8 rows padded to four pixels: runs clipped at the row's end, a run above the last row ends it",
         File(Cat({Info({.width = 3, .height = 2, .bitCount = 8, .compression = BI_RLE8, .sizeImage = 14, .colorsUsed = 4}),
                   Quads({kA, kB, kC, kD})}),
              {0x04, 0x01, 0x00, 0x00, 0x00, 0x04, 0x02, 0x03, 0x01, 0x00, 0x00, 0x00, 0x02, 0x01}),
         8, {kA, kB, kC, kD}, {{kC, kD, kB}, {kB, kB, kB}}},
        {"RLE4 row padded to eight pixels: encoded and absolute runs clipped at the row's end",
         File(Cat({Info({.width = 5, .height = 2, .bitCount = 4, .compression = BI_RLE4, .sizeImage = 14, .colorsUsed = 4}),
                   Quads({kA, kB, kC, kD})}),
              {0x08, 0x12, 0x00, 0x00, 0x00, 0x08, 0x32, 0x13, 0x21, 0x00, 0x00, 0x00, 0x00, 0x01}),
         4, {kA, kB, kC, kD}, {{kD, kC, kB, kD, kC}, {kB, kC, kB, kC, kB}}},
    };
}

// Reads through At, with y 0 as the top row, so the comparison does not depend on how the bitmap
// arranges its pixels in memory.
Rows RowsOf(const Bitmap& b) {
    Rows rows(b.height, std::vector<COLORREF>(b.width));
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) rows[y][x] = b.At(x, y);
    return rows;
}

TEST(BmpDecoder, EveryVariantDecodesToThePixelsItsBytesEncode) {
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        Bitmap b;
        // ASSERT leaves the whole test, so the variants after a failing decode are not run; the
        // EXPECT checks below let the loop go on.
        ASSERT_TRUE(DecodeBmp(v.file.data(), v.file.size(), &b));
        EXPECT_EQ(b.bitsPerPixel, v.bitsPerPixel);
        // A short table is kept as short as the file has it. With two entries, index 5 has no
        // colour and reads black, rather than the table growing to 256 entries.
        EXPECT_EQ(b.palette, v.palette);
        EXPECT_FALSE(b.dibSection);
        // The V4 entry shows why the masks need BI_BITFIELDS: 0x7C00 is full red in 5-5-5, but
        // with the 5-6-5 masks in that header red would be just 15 of 31, or 123.
        EXPECT_EQ(RowsOf(b), v.rows);
    }
}

// Odd sizes, taller and wider than the tiles the decoder stores in: every pixel lands in place.
TEST(BmpDecoder, LargerImagesKeepEveryPixelInPlace) {
    constexpr int kWidth = 37;
    constexpr int kHeight = 41;
    // Red gives the column and green the row. The largest values are 36 * 5 = 180 and 40 * 6 =
    // 240, so neither wraps in a byte and no two pixels share a colour. A pixel in the wrong place
    // therefore always shows.
    auto colour = [](int x, int y) { return RGB(static_cast<BYTE>(x * 5), static_cast<BYTE>(y * 6), static_cast<BYTE>(x ^ y)); };
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top row first" : "bottom row first");
        Bytes pixels;
        for (int row = 0; row < kHeight; ++row) {
            // The row of the picture that is stored as this row of the file: bottom up, file row 0
            // is y 40 and file row 40 is y 0.
            const int y = topDown ? row : kHeight - 1 - row;
            for (int x = 0; x < kWidth; ++x) pixels = Cat({pixels, Triples({colour(x, y)})});
            pixels.push_back(0);  // 111 bytes padded to 112
        }
        // The sign of the height is the only thing in the header that tells the two orders apart;
        // the expected rows are the same for both.
        const Bytes file = File(Info({.width = kWidth, .height = topDown ? -kHeight : kHeight}), pixels);
        Bitmap b;
        ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &b));
        ASSERT_EQ(b.width, kWidth);
        ASSERT_EQ(b.height, kHeight);
        Rows expected(kHeight, std::vector<COLORREF>(kWidth));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) expected[y][x] = colour(x, y);
        EXPECT_EQ(RowsOf(b), expected);
    }
}

// An RLE encoder as other programs write them: every row is padded with index 0 to a 4-byte
// width, so its last run reaches past the row's end. An encoded run repeats one index (RLE8) or
// one pair of indices (RLE4); whatever does not repeat goes into an absolute run.
Bytes EncodeRle(const std::vector<std::vector<std::uint8_t>>& bottomUp, bool fourBit) {
    Bytes out;
    // Pixels that fill four bytes: eight at 4 bits, four at 8 bits.
    const std::size_t unit = fourBit ? 8 : 4;
    // How far back a pixel is compared to extend a run. RLE4 runs alternate between two indices,
    // so a pixel has to equal the one two places before it.
    const std::size_t period = fourBit ? 2 : 1;
    // The row is taken by value, since it is padded here while the caller still needs the original
    // width for its expected pixels. A row of 5 becomes 8 in both formats; a row of 9 becomes 12
    // in RLE8 and 16 in RLE4.
    for (std::vector<std::uint8_t> row : bottomUp) {
        row.resize((row.size() + unit - 1) / unit * unit, 0);
        for (std::size_t x = 0; x < row.size();) {
            const std::size_t left = row.size() - x;
            // A run starts at one period, because the first pixel, or the first pair in RLE4,
            // always fits an encoded run. It stops at 255, the largest count a byte holds. With a
            // single pixel left, the RLE4 run is 1 rather than 2.
            std::size_t run = std::min(period, left);
            while (run < left && run < 255 && row[x + run] == row[x + run - period]) ++run;
            // After a zero byte, the values 0, 1 and 2 mean end of line, end of bitmap and delta,
            // so an absolute run needs at least three pixels. Where fewer than three are left,
            // encoded runs are used even if they are short.
            if (run >= 3 || left < 3) {
                out.push_back(static_cast<std::uint8_t>(run));
                // RLE4 puts the left pixel in the high nibble. For a run of one there is no second
                // pixel to read, so the low nibble is 0.
                out.push_back(fourBit ? static_cast<std::uint8_t>(row[x] << 4 | (run > 1 ? row[x + 1] : 0)) : row[x]);
                x += run;
                continue;
            }
            // Takes the rest of the row, even if repeats come later in it. The cap is even, so a
            // full RLE4 run of 254 pixels fills 127 whole bytes.
            const std::size_t literal = std::min<std::size_t>(left, 254);
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(literal));
            const std::size_t start = out.size();
            // In RLE4 an even pixel opens a new byte with its high nibble and the odd one after it
            // is merged into the low nibble: 3, 2, 1 becomes 0x32, 0x10.
            for (std::size_t i = 0; i < literal; ++i) {
                if (!fourBit)
                    out.push_back(row[x + i]);
                else if (i % 2 == 0)
                    out.push_back(static_cast<std::uint8_t>(row[x + i] << 4));
                else
                    out.back() = static_cast<std::uint8_t>(out.back() | row[x + i]);
            }
            if ((out.size() - start) % 2) out.push_back(0);  // absolute runs end on a word
            x += literal;
        }
        // The top row gets its end of line too, so the end of bitmap is read with the position one
        // row above the image. The decoder has to accept that one step.
        out.insert(out.end(), {0, 0});
    }
    out.insert(out.end(), {0, 1});
    return out;
}

TEST(BmpDecoder, RleFilesFromEncodersThatPadTheirRowsDecodePixelForPixel) {
    // The same sixteen colours stand here as file bytes and below as values for the expected rows.
    // The two lists must stay in the same order, or the test compares against the wrong colours.
    const Bytes palette = Quads({kA, kB, kC, kD, kWhite, kBlack, RGB(1, 2, 3), RGB(4, 5, 6), 0, 0, 0, 0, 0, 0, 0, RGB(9, 9, 9)});
    const COLORREF colours[] = {kA, kB, kC, kD, kWhite, kBlack, RGB(1, 2, 3), RGB(4, 5, 6), 0, 0, 0, 0, 0, 0, 0, RGB(9, 9, 9)};
    // The widths lie on both sides of the 4 and 8 pixel units, so the padding varies from row to
    // row length, and none of them is a whole unit.
    for (bool fourBit : {false, true})
        for (int width : {1, 2, 3, 5, 7, 9, 13}) {
            SCOPED_TRACE((fourBit ? "RLE4, width " : "RLE8, width ") + std::to_string(width));
            const int height = 4;
            // At width 7 the first row is 5, 5, 5, 0, 0, 0, 0. Padding adds one more 0, so RLE8
            // writes 03 05 05 00 and the last run ends one pixel past the row. The second row
            // alternates 15 and 3, which RLE4 packs as 07 F3 and RLE8 has to store as an absolute
            // run.
            std::vector<std::vector<std::uint8_t>> bottomUp(height, std::vector<std::uint8_t>(width));
            for (int row = 0; row < height; ++row)
                for (int x = 0; x < width; ++x)  // a run into the padding, alternations, noise
                    bottomUp[row][x] =
                        static_cast<std::uint8_t>(row == 0 ? (x < width / 2 ? 5 : 0) : row == 1 ? (x % 2 ? 3 : 15) : (x * 7 + row * 3) % 16);
            const Bytes rle = EncodeRle(bottomUp, fourBit);
            // The stream's real length goes into sizeImage, and all 16 palette entries are
            // declared for both depths, so the indices up to 15 have a colour in RLE8 as well.
            const Bytes file = File(Cat({Info({.width = width, .height = height, .bitCount = static_cast<std::uint16_t>(fourBit ? 4 : 8),
                                               .compression = fourBit ? BI_RLE4 : BI_RLE8,
                                               .sizeImage = static_cast<std::uint32_t>(rle.size()), .colorsUsed = 16}),
                                         palette}),
                                    rle);
            Bitmap b;
            ASSERT_TRUE(DecodeBmp(file.data(), file.size(), &b));
            Rows expected(height, std::vector<COLORREF>(width));
            // The indices are stored bottom row first, so the top row of the picture, y 0, comes
            // from entry height - 1 = 3.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) expected[y][x] = colours[bottomUp[height - 1 - y][x]];
            EXPECT_EQ(RowsOf(b), expected);
        }
}

// Every byte of these files is needed, so a file cut anywhere is refused. Each cut copy sits in a
// buffer of exactly its size, so a read past the end shows in sanitizer builds.
TEST(BmpDecoder, FileCutAnywhereIsRefused) {
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        // Starts with an empty buffer and stops one byte short of the whole file, which does
        // decode.
        for (std::size_t size = 0; size < v.file.size(); ++size) {
            const Bytes cut(v.file.begin(), v.file.begin() + static_cast<std::ptrdiff_t>(size));
            Bitmap b;
            EXPECT_FALSE(DecodeBmp(cut.data(), cut.size(), &b)) << "cut at " << size;
        }
    }
}

// Malformed files: 2 x 1 or 2 x 2 images with one defect each.
// An OS/2 bitmap array ("BA").
constexpr std::uint8_t kSignatureBA[] = {
    0x42, 0x41, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
// The size check catches a byte lost or added while editing the table. Such a slip would shift the
// fields after it, and the file could then be refused for a reason other than the one it is here
// for.
static_assert(sizeof(kSignatureBA) == 62);
// A header size between the OS/2 and V4 sizes.
constexpr std::uint8_t kHeaderSize100[] = {
    0x42, 0x4D, 0x7A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x72, 0x00, 0x00, 0x00,
    0x64, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
// The file header, a 100-byte header and 8 bytes of pixels: 14 + 100 + 8. The data is there in
// full, so a short file is not what makes it fail.
static_assert(sizeof(kHeaderSize100) == 122);
// A header size below the core header.
constexpr std::uint8_t kHeaderSize8[] = {
    0x42, 0x4D, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
// 14 + 8 + 8 bytes. The core header takes 12, so a header of 8 has no room for the plane and bit
// counts.
static_assert(sizeof(kHeaderSize8) == 30);
// biPlanes 2.
constexpr std::uint8_t kTwoPlanes[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
// The format fixes the plane count at 1.
static_assert(sizeof(kTwoPlanes) == 62);
// 2 bits per pixel.
constexpr std::uint8_t kTwoBits[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
static_assert(sizeof(kTwoBits) == 62);
// 0 bits per pixel, the depth of embedded JPEG and PNG.
constexpr std::uint8_t kZeroBits[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
static_assert(sizeof(kZeroBits) == 62);
// BI_JPEG.
constexpr std::uint8_t kJpeg[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x04, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
static_assert(sizeof(kJpeg) == 62);
// BI_PNG.
constexpr std::uint8_t kPng[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x05, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
static_assert(sizeof(kPng) == 62);
// A compression no loader knows.
constexpr std::uint8_t kCompression7[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x07, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
static_assert(sizeof(kCompression7) == 62);
// BI_RLE8 at 4 bits.
constexpr std::uint8_t kRle8FourBits[] = {
    0x42, 0x4D, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1E, 0x14, 0x0A, 0x00, 0x32, 0x64, 0xC8, 0x00,
    0x02, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01,
};
// Each run-length format belongs to one depth, RLE8 to 8 bits and RLE4 to 4 bits. This file and
// the next cross them.
static_assert(sizeof(kRle8FourBits) == 70);
// BI_RLE4 at 8 bits.
constexpr std::uint8_t kRle4EightBits[] = {
    0x42, 0x4D, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x02, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1E, 0x14, 0x0A, 0x00, 0x32, 0x64, 0xC8, 0x00,
    0x02, 0x11, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01,
};
static_assert(sizeof(kRle4EightBits) == 70);
// BI_BITFIELDS at 24 bits.
constexpr std::uint8_t kFields24[] = {
    0x42, 0x4D, 0x4A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xF8, 0x00, 0x00, 0xE0, 0x07, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
// Bit fields are defined for 16 and 32 bits. The three masks are in the file, which makes it 14 +
// 40 + 12 + 8 bytes.
static_assert(sizeof(kFields24) == 74);
// A 64-byte OS/2 header with compression 3, which OS/2 reads as Huffman 1D.
constexpr std::uint8_t kOs2Huffman[] = {
    0x42, 0x4D, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x56, 0x00, 0x00, 0x00,
    0x40, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00,
    0x1E, 0x14, 0x0A, 0x00, 0x32, 0x64, 0xC8, 0x00,
    0x40, 0x00, 0x00, 0x00,
};
// The same number means BI_BITFIELDS in a Windows header, so the decoder has to look at the header
// size before it gives compression 3 a meaning.
static_assert(sizeof(kOs2Huffman) == 90);
// A core header at 16 bits.
constexpr std::uint8_t kCore16[] = {
    0x42, 0x4D, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1A, 0x00, 0x00, 0x00,
    0x0C, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x10, 0x00,
    0x00, 0x7C, 0x1F, 0x00,
};
// The core header is defined for 1, 4, 8 and 24 bits and has no field for a compression or masks.
static_assert(sizeof(kCore16) == 30);
// Width 0.
constexpr std::uint8_t kWidth0[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
static_assert(sizeof(kWidth0) == 62);
// Height 0.
constexpr std::uint8_t kHeight0[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
static_assert(sizeof(kHeight0) == 62);
// Width -2.
constexpr std::uint8_t kWidthNegative[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
static_assert(sizeof(kWidthNegative) == 62);
// Width 65536.
constexpr std::uint8_t kWidth65536[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
// One more than 65535, the width and the height that the longest entries of kBanded must load
// with.
static_assert(sizeof(kWidth65536) == 62);
// Height -2^31.
constexpr std::uint8_t kHeightMin[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
// A negative height is negated to get the row count, but 2^31 does not fit a signed 32-bit
// integer, so this value has to be refused before that step.
static_assert(sizeof(kHeightMin) == 62);
// 16384 x 16384 in RLE8, just an end of bitmap: each side fits, the pixel count does not.
constexpr std::uint8_t kOverPixelLimit[] = {
    0x42, 0x4D, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1E, 0x14, 0x0A, 0x00, 0x32, 0x64, 0xC8, 0x00,
    0x00, 0x01,
};
// 16384 * 16384 is 268435456 pixels. Compression lets a file of 64 bytes claim that many, so the
// file's length cannot rule the image out and a limit on the pixel count has to.
static_assert(sizeof(kOverPixelLimit) == 64);
// 10000 x 10000 at 24 bits and 8 bytes of pixel data.
constexpr std::uint8_t kRowsMissing[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x10, 0x27, 0x00, 0x00, 0x10, 0x27, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
// A row takes 30000 bytes, so the image would need 300000000 bytes. This size can be checked
// against the file before any pixels are stored.
static_assert(sizeof(kRowsMissing) == 62);
// bfOffBits past the end of the file.
constexpr std::uint8_t kOffBitsPastEnd[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
static_assert(sizeof(kOffBitsPastEnd) == 62);
// bfOffBits inside the information header.
constexpr std::uint8_t kOffBitsInHeader[] = {
    0x42, 0x4D, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
};
static_assert(sizeof(kOffBitsInHeader) == 62);
// bfOffBits inside the colour table.
constexpr std::uint8_t kOffBitsInPalette[] = {
    0x42, 0x4D, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1E, 0x14, 0x0A, 0x00, 0x32, 0x64, 0xC8, 0x00,
    0x01, 0x00, 0x00, 0x00,
};
// 14 + 40 + 8 + 4 bytes. Taking the offset as given would read colour table entries as pixels.
static_assert(sizeof(kOffBitsInPalette) == 66);
// A green mask with a hole.
constexpr std::uint8_t kMaskNotContiguous[] = {
    0x42, 0x4D, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x10, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xF8, 0x00, 0x00, 0xC1, 0x07, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00,
    0x00, 0xF8, 0x1F, 0x00,
};
// A channel is read as one number by shifting its bits down, which works only when the mask's bits
// are adjacent.
static_assert(sizeof(kMaskNotContiguous) == 70);
// A red mask beyond the 16 bits of the pixel.
constexpr std::uint8_t kMaskBeyond16Bits[] = {
    0x42, 0x4D, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x10, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x1F, 0x00, 0xE0, 0x07, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00,
    0x00, 0xF8, 0x1F, 0x00,
};
static_assert(sizeof(kMaskBeyond16Bits) == 70);
// RLE8 with rows stored top row first.
constexpr std::uint8_t kRleTopDown[] = {
    0x42, 0x4D, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1E, 0x14, 0x0A, 0x00, 0x32, 0x64, 0xC8, 0x00,
    0x02, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01,
};
// The format allows a negative height just for uncompressed images and bit fields.
static_assert(sizeof(kRleTopDown) == 70);
// A delta past the right edge.
constexpr std::uint8_t kRleDeltaPastRight[] = {
    0x42, 0x4D, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1E, 0x14, 0x0A, 0x00, 0x32, 0x64, 0xC8, 0x00,
    0x00, 0x02, 0x03, 0x00, 0x00, 0x01,
};
static_assert(sizeof(kRleDeltaPastRight) == 68);
// A delta past the top row.
constexpr std::uint8_t kRleDeltaPastTop[] = {
    0x42, 0x4D, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1E, 0x14, 0x0A, 0x00, 0x32, 0x64, 0xC8, 0x00,
    0x00, 0x02, 0x00, 0x03, 0x00, 0x01,
};
static_assert(sizeof(kRleDeltaPastTop) == 68);
// End of line three times in a bitmap of two rows.
constexpr std::uint8_t kRleLinesPastTop[] = {
    0x42, 0x4D, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1E, 0x14, 0x0A, 0x00, 0x32, 0x64, 0xC8, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
};
// Two ends of line are allowed here, since EncodeRle closes the top row with one as well; it is
// the third that leaves the image.
static_assert(sizeof(kRleLinesPastTop) == 70);
// An absolute run of 5 bytes where 2 remain.
constexpr std::uint8_t kRleAbsolutePastData[] = {
    0x42, 0x4D, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1E, 0x14, 0x0A, 0x00, 0x32, 0x64, 0xC8, 0x00,
    0x00, 0x05, 0x01, 0x01,
};
static_assert(sizeof(kRleAbsolutePastData) == 66);
// A stream that ends without end of bitmap.
constexpr std::uint8_t kRleNoEnd[] = {
    0x42, 0x4D, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1E, 0x14, 0x0A, 0x00, 0x32, 0x64, 0xC8, 0x00,
    0x02, 0x01, 0x00, 0x00, 0x02, 0x00,
};
// The RLE8 variant whose last run lies above the top row has no end of bitmap either, yet decodes.
// Here the data runs out while the position is still inside the image.
static_assert(sizeof(kRleNoEnd) == 68);
// biSizeImage beyond the end of the file.
constexpr std::uint8_t kRleSizeImagePastEnd[] = {
    0x42, 0x4D, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1E, 0x14, 0x0A, 0x00, 0x32, 0x64, 0xC8, 0x00,
    0x02, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01,
};
static_assert(sizeof(kRleSizeImagePastEnd) == 70);

// A span, because the tables differ in length; it points at the static arrays and carries their
// size along.
struct Malformed {
    const char* name;
    std::span<const std::uint8_t> bytes;
};
// A table above is tested only if it is listed here. The name goes into the trace of a failing
// check.
const Malformed kMalformed[] = {
    {"signature other than BM", kSignatureBA},
    {"unknown header size", kHeaderSize100},
    {"header size below the core header", kHeaderSize8},
    {"two planes", kTwoPlanes},
    {"2 bits per pixel", kTwoBits},
    {"0 bits per pixel", kZeroBits},
    {"BI_JPEG", kJpeg},
    {"BI_PNG", kPng},
    {"unknown compression", kCompression7},
    {"RLE8 at 4 bits", kRle8FourBits},
    {"RLE4 at 8 bits", kRle4EightBits},
    {"bit fields at 24 bits", kFields24},
    {"OS/2 Huffman compression", kOs2Huffman},
    {"core header at 16 bits", kCore16},
    {"width 0", kWidth0},
    {"height 0", kHeight0},
    {"negative width", kWidthNegative},
    {"width over the side limit", kWidth65536},
    {"height -2^31", kHeightMin},
    {"pixel count over the limit", kOverPixelLimit},
    {"large image without its rows", kRowsMissing},
    {"bfOffBits past the end", kOffBitsPastEnd},
    {"bfOffBits inside the header", kOffBitsInHeader},
    {"bfOffBits inside the colour table", kOffBitsInPalette},
    {"mask with a hole", kMaskNotContiguous},
    {"mask beyond 16 bits", kMaskBeyond16Bits},
    {"RLE top row first", kRleTopDown},
    {"RLE delta past the right edge", kRleDeltaPastRight},
    {"RLE delta past the top", kRleDeltaPastTop},
    {"RLE end of line past the top", kRleLinesPastTop},
    {"RLE absolute run past the data", kRleAbsolutePastData},
    {"RLE without end of bitmap", kRleNoEnd},
    {"RLE biSizeImage past the end", kRleSizeImagePastEnd},
};

TEST(BmpDecoder, MalformedFilesFailAndLeaveTheTargetAsItWas) {
    for (const Malformed& m : kMalformed) {
        SCOPED_TRACE(m.name);
        // A heap copy of exactly the file's size, so that a sanitizer build notices a read past
        // its end.
        const Bytes copy(m.bytes.begin(), m.bytes.end());
        Bitmap b;
        // The target gets a width and a pixel that no decoded file would give it. If the decoder
        // filled in its result before it had found the defect, one of them would change.
        b.width = 7;
        b.pixels = {kA};
        EXPECT_FALSE(DecodeBmp(copy.data(), copy.size(), &b));
        EXPECT_EQ(b.width, 7);
        EXPECT_EQ(b.pixels, core::PixelBuffer{kA});
    }
}

// Gives a test its own new folder for bitmap files and removes it afterwards, together with the
// core's state, which would otherwise last into the next test.
class LoadImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's final name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/lumatrove-bmp-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        core::ResetCoreState();
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const char* name) const { return dir_ + "/" + name; }

    // 2 x 2 at 8 bits: top row kB, kB; bottom row kA, kB.
    const Bytes file8_ =
        File(Cat({Info({.width = 2, .height = 2, .bitCount = 8, .colorsUsed = 2}), Quads({kA, kB})}), {0, 1, 0, 0, 1, 1, 0, 0});
    std::string dir_;
};

// Checks a loaded bitmap through the public calls only: GetObjectA for depth and size, then
// GetPixel on a memory DC. There must be at least one row, since the width comes from the first.
// The bitmap is not deleted. An ASSERT in here ends this helper, not the test that called it.
void ExpectBitmap(HANDLE handle, WORD bitsPerPixel, const Rows& rows) {
    ASSERT_NE(handle, nullptr);
    BITMAP bm{};
    // GetObjectA returns the number of bytes it filled in, so a full BITMAP means that the handle
    // is a bitmap.
    ASSERT_EQ(GetObjectA(handle, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, bitsPerPixel);
    ASSERT_EQ(bm.bmWidth, static_cast<LONG>(rows[0].size()));
    ASSERT_EQ(bm.bmHeight, static_cast<LONG>(rows.size()));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, handle);
    Rows seen(rows.size(), std::vector<COLORREF>(rows[0].size()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[0].size(); ++x)
            seen[y][x] = GetPixel(dc, static_cast<int>(x), static_cast<int>(y));
    EXPECT_EQ(seen, rows);
    // The bitmap has to leave the DC before the DC is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
}

TEST_F(LoadImageTest, PathLoadsInTheDisplayFormatOrAsADibSectionInTheFilesOwn) {
    const std::string path = Path("eight.bmp");
    bmp_bytes::WriteFile(path, file8_);
    const Rows rows = {{kB, kB}, {kA, kB}};
    // Width and height 0 ask for the file's own size. The 8-bit file comes back at 32 bits, with
    // its palette resolved into colours.
    ExpectBitmap(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), 32, rows);
    // With LR_CREATEDIBSECTION the bitmap stays at the file's 8 bits. LR_DEFAULTSIZE must not
    // change the 2 x 2 size.
    ExpectBitmap(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_DEFAULTSIZE | LR_LOADFROMFILE),
                 8, rows);
}

// A 16-bit DIB section keeps every level of its file's own fields through writes: 5-6-5 keeps
// green's sixth bit, where 5-5-5 would round it away.
TEST_F(LoadImageTest, ASixteenBitDibSectionHoldsTheFieldsOfItsFilesMasks) {
    // The masks are in the order red, green, blue. Written is the colour passed to SetPixel and
    // held is what the pixel can store of it.
    struct Case {
        const char* name;
        std::uint32_t masks[3];
        COLORREF written, held;
    };
    // The held values follow from dropping the low bits on a write and scaling back with rounding
    // on a read. In 5-6-5, red 9 becomes 9 >> 3 = 1 and reads as 8, while green 3 becomes 3 >> 2 =
    // 0. In 5-5-5, green 130 becomes 16 and reads as 132. A channel without a mask stores nothing
    // and reads as 0.
    const Case cases[] = {
        {"5-6-5", {0xF800, 0x07E0, 0x001F}, RGB(0, 130, 0), RGB(0, 130, 0)},
        {"5-6-5", {0xF800, 0x07E0, 0x001F}, RGB(9, 3, 9), RGB(8, 0, 8)},
        {"4-4-4", {0x0F00, 0x00F0, 0x000F}, RGB(0x1F, 0x20, 0xFF), RGB(0x11, 0x22, 0xFF)},
        {"5-5-5", {0x7C00, 0x03E0, 0x001F}, RGB(0, 130, 0), RGB(0, 132, 0)},
        {"9-5-2", {0xFF80, 0x007C, 0x0003}, RGB(1, 0x7F, 0xFF), RGB(1, 0x7B, 0xFF)},
        {"no blue", {0xF800, 0x07E0, 0}, RGB(0xFF, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("sixteen.bmp");
        // The path is written again for each case, so a load has to follow the masks now in the
        // file and not those of the case before. The single 16-bit pixel is padded to four bytes.
        bmp_bytes::WriteFile(path, File(Cat({Info({.width = 1, .bitCount = 16, .compression = BI_BITFIELDS}),
                                              Dwords({c.masks[0], c.masks[1], c.masks[2]})}),
                                         {0, 0, 0, 0}));
        HANDLE bitmap = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE);
        ASSERT_NE(bitmap, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // SetPixel returns the colour the pixel took on, which may differ from the one asked for.
        EXPECT_EQ(SetPixel(dc, 0, 0, c.written), c.held);
        EXPECT_EQ(GetPixel(dc, 0, 0), c.held);
        for (int channel = 0; channel < 3; ++channel) {
            const std::uint32_t mask = c.masks[channel];
            // Moves the mask down to bit 0 to get the channel's highest level: 0x07E0 >> 5 = 63.
            // An empty mask is kept out because countr_zero would give 32, and shifting a 32-bit
            // value that far is undefined.
            const std::uint32_t max = mask ? mask >> std::countr_zero(mask) : 0;
            // The extra test on max skips a channel without a mask, for which level 0 would
            // otherwise still be tried once.
            for (std::uint32_t v = 0; v <= max && max; ++v) {
                // The colour a stored level reads as, moved to the channel's byte: level 32 of 63
                // in green is (32 * 255 + 31) / 63 = 130, shifted by 8. Writing that colour must
                // give the same level back, so repeated reads and writes do not drift. A nine-bit
                // channel has more levels than a byte has values, so there neighbours share a
                // colour.
                const COLORREF level = ((v * 255 + max / 2) / max) << (8 * channel);
                SetPixel(dc, 0, 0, level);
                ASSERT_EQ(GetPixel(dc, 0, 0), level) << "channel " << channel << ", level " << v;
            }
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
}

TEST_F(LoadImageTest, PathsThatHoldNoBitmapGiveNull) {
    bmp_bytes::WriteFile(Path("empty.bmp"), {});
    bmp_bytes::WriteFile(Path("text.bmp"), {'h', 'e', 'l', 'l', 'o'});
    // Opening a pipe that has no writer blocks by default, so a loader that simply opened it would
    // hang the test instead of failing it.
    ASSERT_EQ(mkfifo(Path("fifo.bmp").c_str(), 0600), 0);
    // A folder can be opened for reading on Linux but not read, so a successful open does not
    // prove that there is a file.
    ASSERT_EQ(mkdir(Path("folder.bmp").c_str(), 0700), 0);
    for (const char* name : {"missing.bmp", "empty.bmp", "text.bmp", "fifo.bmp", "folder.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadImageA(nullptr, Path(name).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    }
    EXPECT_EQ(LoadImageA(nullptr, nullptr, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    // A resource id is a small number in place of a pointer. With LR_LOADFROMFILE it must be
    // turned down and not followed as the address of a path.
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCEA(110), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST_F(LoadImageTest, ResourceBitmapsLoadByIdInTheDisplayFormatUnlessADibSectionIsAsked) {
    // Both entries hold the same valid bitmap bytes, so when 104 is refused below, the reason is
    // its type and not its content.
    const EmbeddedFile files[] = {
        {110, IMAGE_BITMAP, file8_.data(), file8_.size()},
        {104, IMAGE_ICON, file8_.data(), file8_.size()},
    };
    // Only the embedded files are filled in; the other tables are null with a count of 0. The
    // script points at the array, so both stay in scope until the last load.
    const ResourceScript script{nullptr, 0, nullptr, 0, nullptr, 0, files, std::size(files)};
    HINSTANCE instance = CreateModuleInstance(&script);
    const Rows rows = {{kB, kB}, {kA, kB}};
    ExpectBitmap(LoadBitmapA(instance, MAKEINTRESOURCEA(110)), 32, rows);
    ExpectBitmap(LoadImageA(instance, MAKEINTRESOURCEA(110), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), 8, rows);
    EXPECT_EQ(LoadBitmapA(instance, MAKEINTRESOURCEA(104)), nullptr);  // an icon's id
    EXPECT_EQ(LoadBitmapA(instance, MAKEINTRESOURCEA(111)), nullptr);
    // The bitmap belongs to the instance made above, so a null instance must not find it.
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(110)), nullptr);
}

// Files of more than one band of rows, which loads read a band at a time.
struct Banded {
    // The name goes into the failure trace. MakeBanded builds the file from the other three
    // members.
    const char* name;
    int width;
    int height;  // negative: top row first
    int bitCount;
};
// The test of cut and shrinking files takes the first entry, so that one has to stay longer than a
// single band. The entries with a side of 65535 are as long as a side may be; 65536 is refused.
const Banded kBanded[] = {
    {"24 bits, rows padded, the last band cut short", 1001, 700, 24},
    {"24 bits, top row first", 1001, -700, 24},
    {"32 bits", 1000, 300, 32},
    {"32 bits, top row first, odd sizes", 999, -301, 32},
    {"16 bits, rows padded", 777, 700, 16},
    {"8 bits, rows padded", 1499, 1000, 8},
    {"4 bits, rows padded", 2001, 1100, 4},
    {"32 bits, a tile and one more each way", 65, 129, 32},
    {"one row", 65535, 1, 32},
    {"one column", 1, 65535, 24},
};

// A fixed scramble of the position, so the same file is built on each run while neighbouring
// pixels look unrelated. A row, band or tile in the wrong place then shows at once, which a smooth
// gradient could hide. The arithmetic is unsigned, so overflow simply wraps.
std::uint32_t Mix(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y + 12345) * 0x85EBCA77u;
    return h ^ h >> 15;
}

// The file's bytes and the colour each pixel must decode to, row by row from the top.
struct BandedFile {
    // The bytes follow the file's own row order, while expected starts at the top for either sign
    // of the height.
    Bytes bytes;
    std::vector<COLORREF> expected;
};

// Builds the file and the expected colours in one pass, so both come from the same scrambled
// value. The expected colours are worked out here without the decoder.
BandedFile MakeBanded(const Banded& c) {
    const int height = std::abs(c.height);
    // Rounds the row up to whole 32-bit words: 2001 pixels at 4 bits are 8004 bits, which gives
    // 251 words or 1004 bytes.
    const std::size_t stride = (static_cast<std::size_t>(c.width) * c.bitCount + 31) / 32 * 4;
    Bytes tables = Info({.width = c.width, .height = c.height, .bitCount = static_cast<std::uint16_t>(c.bitCount)});
    std::vector<COLORREF> palette;
    // At 4 and 8 bits the table is full, with 16 or 256 colours, so every index the pixels can
    // hold has an entry. Deeper files skip the loop.
    for (int i = 0; c.bitCount <= 8 && i < 1 << c.bitCount; ++i) {
        // Row -1 belongs to no pixel, so the colours come from positions of their own. The mask
        // clears the top byte, which a COLORREF read back from a bitmap does not use.
        palette.push_back(Mix(i, -1) & 0xFFFFFF);
        tables = Cat({tables, Quads({palette.back()})});
    }
    // Scales a five-bit channel to a byte with rounding, 16 to 132, as the decoder has to. The
    // higher bits of the argument are cut off here, so callers only shift.
    auto five = [](std::uint32_t v) { return static_cast<BYTE>(((v & 31) * 255 + 15) / 31); };
    Bytes pixels(stride * height, 0);
    BandedFile f;
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file of 700 rows, y 0 is written to the last row, 699.
        std::uint8_t* row = &pixels[(c.height < 0 ? y : height - 1 - y) * stride];
        for (int x = 0; x < c.width; ++x) {
            const std::uint32_t h = Mix(x, y);
            // At 4 bits two pixels share a byte: x 2 and x 3 both give byte 1.
            std::uint8_t* p = row + static_cast<std::size_t>(x) * c.bitCount / 8;
            switch (c.bitCount) {
            // The fourth byte is filled with noise and left out of the expected colour, so a
            // decoder that lets it into the result fails.
            case 32: p[3] = static_cast<std::uint8_t>(h >> 24); [[fallthrough]];
            case 24:
                p[0] = static_cast<std::uint8_t>(h);
                p[1] = static_cast<std::uint8_t>(h >> 8);
                p[2] = static_cast<std::uint8_t>(h >> 16);
                // The file stores blue, green, red, so red is the third byte.
                f.expected.push_back(RGB(p[2], p[1], p[0]));
                break;
            case 16:
                p[0] = static_cast<std::uint8_t>(h);
                p[1] = static_cast<std::uint8_t>(h >> 8);
                // Without masks the fields are 5-5-5: red from bit 10, green from bit 5, blue from
                // bit 0. Bit 15 is written as it comes and must be ignored.
                f.expected.push_back(RGB(five(h >> 10), five(h >> 5), five(h)));
                break;
            case 8:
                p[0] = static_cast<std::uint8_t>(h);
                f.expected.push_back(palette[h & 0xFF]);
                break;
            default:
                // An even x takes the high nibble. The value is merged in because the neighbour
                // shares the byte, which relies on the pixel store starting out as zeros.
                p[0] |= static_cast<std::uint8_t>((h & 0xF) << (x & 1 ? 0 : 4));
                f.expected.push_back(palette[h & 0xF]);
                break;
            }
        }
    }
    f.bytes = File(tables, pixels);
    return f;
}

// The first pixel that differs, so a fault shows where it lands instead of a flood of pixels.
::testing::AssertionResult HoldsPixels(const Bitmap& b, int width, const std::vector<COLORREF>& expected) {
    // Size is compared first, as the loops below index expected by the bitmap's own size.
    if (b.width != width || static_cast<std::size_t>(b.width) * b.height != expected.size())
        return ::testing::AssertionFailure() << "size " << b.width << " x " << b.height;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.At(x, y) != expected[static_cast<std::size_t>(y) * width + x])
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << b.At(x, y)
                                                     << ", not " << expected[static_cast<std::size_t>(y) * width + x];
    return ::testing::AssertionSuccess();
}

TEST_F(LoadImageTest, FilesOfManyBandsKeepEveryPixelInPlace) {
    for (const Banded& c : kBanded) {
        SCOPED_TRACE(c.name);
        const BandedFile f = MakeBanded(c);
        Bitmap fromMemory;
        // The same bytes are decoded once from memory and once through a file, where the loader
        // reads them in bands. Both must give the same pixels. Only colours are compared, so it
        // does not matter that the loaded bitmap is in the display format.
        ASSERT_TRUE(DecodeBmp(f.bytes.data(), f.bytes.size(), &fromMemory));
        EXPECT_TRUE(HoldsPixels(fromMemory, c.width, f.expected));
        bmp_bytes::WriteFile(Path("banded.bmp"), f.bytes);
        HANDLE loaded = LoadImageA(nullptr, Path("banded.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(HoldsPixels(*core::gdi::BitmapOf(static_cast<HBITMAP>(loaded)), c.width, f.expected));
        // Freed in each round, so the large bitmaps do not pile up.
        DeleteObject(loaded);
    }
}

// A second load of a file is a copy of the first only while both are as they were: the file (same
// inode, time and size), the first load's bitmap (alive and unwritten) and what the load asks for.
TEST_F(LoadImageTest, ALoadAgainHoldsTheFilesPixelsAsTheyStandWhateverChangedBetween) {
    // A row is 301 * 3 = 903 bytes plus one of padding, so the last pixel's red is the second byte
    // from the end. The negative height makes the last row of the file the bottom row, which is
    // also the last in expected.
    const Banded shape{"", 301, -77, 24};
    BandedFile before = MakeBanded(shape);
    BandedFile after = before;
    after.bytes[before.bytes.size() - 2] ^= 0xFF;  // the last pixel's red, before the row's padding
    // Red is the low byte of a COLORREF, so this is the same change as the one made to the file.
    after.expected.back() ^= 0xFF;
    const std::string path = Path("again.bmp");
    auto bitmapOf = [](HANDLE h) { return core::gdi::BitmapOf(static_cast<HBITMAP>(h)); };
    auto load = [&](UINT flags) { return LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | flags); };
    // What happens between two loads, the extra flags of the second load, and whether it should
    // see the changed file.
    struct Case {
        const char* between;
        std::function<void(HANDLE first)> change;
        UINT flags;
        bool fileChanged;
    };
    auto rewrite = [&](HANDLE) {
        bmp_bytes::WriteFile(path, after.bytes);
        // Sets the modification time to a fixed old moment and leaves the access time alone. The
        // size does not change, and two writes in quick succession could carry the same time, so
        // without this the rewrite might not be noticeable.
        const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
        // ASSERT returns from the lambda only; the case would go on.
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const Case cases[] = {
        {"nothing", [](HANDLE) {}, 0, false},
        {"a pixel set in the first", [](HANDLE first) {
             HDC dc = CreateCompatibleDC(nullptr);
             HGDIOBJ old = SelectObject(dc, first);
             // The last pixel of the 301 x 77 image. The second load must still show the file's
             // colour there.
             SetPixel(dc, 300, 76, RGB(1, 2, 3));
             SelectObject(dc, old);
             DeleteDC(dc);
         }, 0, false},
        {"the first copied over", [](HANDLE first) {
             HDC dc = CreateCompatibleDC(nullptr);
             HGDIOBJ old = SelectObject(dc, first);
             HBITMAP black = CreateBitmap(8, 8, 1, 32, nullptr);
             HDC from = CreateCompatibleDC(nullptr);
             HGDIOBJ fromOld = SelectObject(from, black);
             // Changes the first bitmap by a block copy, so that this way of writing is noticed as
             // well as SetPixel.
             BitBlt(dc, 0, 0, 8, 8, from, 0, 0, SRCCOPY);
             SelectObject(from, fromOld);
             DeleteDC(from);
             DeleteObject(black);
             SelectObject(dc, old);
             DeleteDC(dc);
         }, 0, false},
        {"the first deleted", [](HANDLE first) { DeleteObject(first); }, 0, false},
        {"a DIB section asked for", [](HANDLE) {}, LR_CREATEDIBSECTION, false},
        {"the file rewritten", rewrite, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        // Each case starts from the original file, whatever the one before did to it.
        bmp_bytes::WriteFile(path, before.bytes);
        HANDLE first = load(0);
        ASSERT_NE(first, nullptr);
        c.change(first);
        HANDLE second = load(c.flags);
        ASSERT_NE(second, nullptr);
        // The second load must have a handle of its own, even when the first bitmap has already
        // been deleted.
        ASSERT_NE(second, first);
        const Bitmap& b = *bitmapOf(second);
        // Changes drawn into the first bitmap must not show up here: apart from the rewritten
        // file, the expected pixels are the original ones.
        EXPECT_TRUE(HoldsPixels(b, shape.width, c.fileChanged ? after.expected : before.expected));
        // A DIB section keeps the file's 24 bits, while the earlier load of the same file was at
        // 32, so a copy of that one would be wrong.
        EXPECT_EQ(b.bitsPerPixel, c.flags & LR_CREATEDIBSECTION ? 24 : 32);
        EXPECT_EQ(b.dibSection, (c.flags & LR_CREATEDIBSECTION) != 0);
        // Null when the case has deleted the first bitmap, and then there is nothing left to
        // compare.
        if (const Bitmap* still = bitmapOf(first)) {
            // A snapshot of the values, taken before the second bitmap is drawn on. If the two
            // shared their pixels, the write at (0, 0) would appear in the first one too.
            const std::vector<std::uint32_t> kept(still->pixels.begin(), still->pixels.end());
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, second);
            SetPixel(dc, 0, 0, RGB(9, 9, 9));
            SelectObject(dc, old);
            DeleteDC(dc);
            EXPECT_EQ(std::vector<std::uint32_t>(still->pixels.begin(), still->pixels.end()), kept)
                << "the second load shares the first's pixels";
        }
        DeleteObject(first);
        DeleteObject(second);
    }
}

// Reports the whole file's size but fails every read past `readable`: a file that shrank after
// it was measured.
class ShrinkingSource final : public core::BmpSource {
public:
    // Keeps a reference to the bytes, so they have to outlive the source.
    ShrinkingSource(const Bytes& bytes, std::size_t readable) : bytes_(bytes), readable_(readable) {}
    std::size_t Size() const override { return bytes_.size(); }
    const std::uint8_t* Read(std::size_t offset, std::size_t count) override {
        // The pointer leads straight into the caller's bytes. A read that reaches even one byte
        // past the readable part gives null as a whole and not a shorter piece.
        return offset + count > readable_ ? nullptr : bytes_.data() + offset;
    }

private:
    const Bytes& bytes_;
    std::size_t readable_;
};

TEST_F(LoadImageTest, AFileCutOrShrinkingInALaterBandIsRefusedAndChangesNothing) {
    const BandedFile f = MakeBanded(kBanded[0]);
    const std::size_t cut = f.bytes.size() * 3 / 4;  // beyond the first band
    bmp_bytes::WriteFile(Path("cut.bmp"), Bytes(f.bytes.begin(), f.bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    // This file is already short when it is opened, so its size alone can give it away.
    EXPECT_EQ(LoadImageA(nullptr, Path("cut.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    // Here the reported size is right and the fault appears only when a later read fails, with
    // earlier rows already decoded. The target must still keep its width and its pixel, so a
    // partly decoded image may not be stored in it.
    ShrinkingSource shrinking(f.bytes, cut);
    Bitmap b;
    b.width = 7;
    b.pixels = {kA};
    EXPECT_FALSE(DecodeBmp(shrinking, &b));
    EXPECT_EQ(b.width, 7);
    EXPECT_EQ(b.pixels, core::PixelBuffer{kA});
}

// With the address space nearly used up, an 8000 x 8000 pixel store cannot be had: loading a file
// of that size gives null, as does a fresh bitmap of that size, and nothing is thrown.
bool BigStoresFailWithMemoryShort(const std::string& path) {
    long pages = 0;
    // The first number in statm is the size of the process's address space in pages.
    std::ifstream("/proc/self/statm") >> pages;
    // Leaves 64 MB above what is in use. That is room for the 8 MB file, but not for 8000 * 8000
    // pixels of four bytes, which take 256 MB.
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
    // The hard limit is lowered too, and an ordinary process cannot raise it again, so this must
    // run in a process that ends afterwards.
    const rlimit address{limit, limit};
    setrlimit(RLIMIT_AS, &address);
    HDC screen = GetDC(nullptr);
    // The second allocation is tried only if the load gave null; if either one succeeds, the
    // result is false.
    return LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE) == nullptr &&
           CreateCompatibleBitmap(screen, 8000, 8000) == nullptr;
}

TEST_F(LoadImageTest, APixelStoreThatFindsMemoryShortFailsTheLoad) {
    // One bit per pixel keeps the file small while the decoded image is large. A row is 8000 / 8 =
    // 1000 bytes, already a multiple of four, so no padding is needed.
    Bytes file = File(Cat({Info({.width = 8000, .height = 8000, .bitCount = 1}), Quads({kA, kB})}), {});
    file.resize(file.size() + std::size_t{1000} * 8000, 0x5A);  // 1-bit rows: an 8 MB file
    bmp_bytes::WriteFile(Path("huge.bmp"), file);
    // EXPECT_EXIT runs the statement in a child process, so the lowered limit does not reach the
    // other tests. _Exit passes the result on as the status without running destructors or exit
    // handlers, which might need memory. An exception that escaped would end the child in another
    // way and fail the check.
    EXPECT_EXIT(std::_Exit(BigStoresFailWithMemoryShort(Path("huge.bmp")) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
