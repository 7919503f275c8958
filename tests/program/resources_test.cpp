// The drawn resources, read back through the core's own loaders: every embedded bitmap and icon,
// and the busy cursor the build places next to the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "resources/resource_ids.h"
#include "resources/resource_script.h"
#include "tests/support/core_inspection.h"
#include "tests/support/headless_test.h"

using namespace win32;
using namespace support;

namespace {

// Loads the program's bitmaps, icons and busy cursor through the ordinary Win32 calls and checks
// the sizes, depths, colours and frames that come out. The fixture makes a module instance over
// the resource script, and its pixel reader turns a bitmap into rows of colours for the two tests
// of the drawn bitmaps. Find and StoredDepth read the raw embedded bytes instead, so the depth
// kept in a file is tested apart from what a loader makes of it. The cursor is loaded from a path
// and does not go through the instance.
class ResourcesTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        instance_ = CreateModuleInstance(&kResourceScript);
    }
    // The colours of a bitmap resource, top-down, as the display format holds them.
    std::vector<std::vector<COLORREF>> Pixels(int id, int* width, int* height) {
        HBITMAP bitmap = LoadBitmapA(instance_, MAKEINTRESOURCEA(static_cast<WORD>(id)));
        BITMAP info{};
        EXPECT_NE(GetObjectA(bitmap, sizeof info, &info), 0);
        *width = info.bmWidth;
        *height = info.bmHeight;
        // GetPixel reads from a device context, so the bitmap has to be selected into a memory one
        // first.
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
        // Rows come first, so callers index as rows[y][x].
        std::vector<std::vector<COLORREF>> rows(static_cast<std::size_t>(info.bmHeight));
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x) rows[static_cast<std::size_t>(y)].push_back(GetPixel(dc, x, y));
        // The context goes before the bitmap, because a bitmap must not be deleted while it is
        // still selected into one.
        DeleteDC(dc);
        DeleteObject(bitmap);
        return rows;
    }
    HINSTANCE instance_ = nullptr;
};

// Searches the table by id and gives null for an id it does not hold; test the result before
// passing it to StoredDepth, which takes a reference.
const EmbeddedFile* Find(WORD id) {
    for (std::size_t i = 0; i < kEmbeddedFileCount; ++i)
        if (kEmbeddedFiles[i].id == id) return &kEmbeddedFiles[i];
    return nullptr;
}

// The bits per pixel a file stores: a BMP's info header, or an icon's first image's.
int StoredDepth(const EmbeddedFile& f) {
    // A BMP's info header follows its 14-byte file header, which puts the bit count at byte 28 of
    // the file.
    std::size_t header = 14;
    // An icon file has a 6-byte header, and its first directory entry keeps the image's offset 12
    // bytes in, at byte 18, lowest byte first. Bytes 22, 0, 0, 0 put the header at 22 and the bit
    // count at 36. This holds for an image stored as a DIB, not as a PNG.
    if (f.type == IMAGE_ICON) header = f.data[18] | f.data[19] << 8 | f.data[20] << 16 | f.data[21] << 24;
    return f.data[header + 14] | f.data[header + 15] << 8;
}

TEST_F(ResourcesTest, EveryEmbeddedResourceDecodesAtItsSizeAndDepth) {
    struct Expected {
        WORD id;
        UINT type;
        int width, height, depth;
    };
    const Expected expected[] = {
        {IDB_TOOLBAR, IMAGE_BITMAP, 128, 16, 4},    {IDB_TOOLBAR_HOT, IMAGE_BITMAP, 128, 16, 8},
        {IDB_CHECKER, IMAGE_BITMAP, 32, 32, 4},     {IDI_MAIN, IMAGE_ICON, 33, 33, 24},
        {IDI_SMALL, IMAGE_ICON, 16, 16, 4},
    };
    // With the lookup by id below, an equal count means that a newly embedded file fails here
    // until it gets a row in the table.
    ASSERT_EQ(kEmbeddedFileCount, std::size(expected)) << "every embedded file is listed here";
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        const EmbeddedFile* file = Find(e.id);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->type, e.type);
        EXPECT_EQ(StoredDepth(*file), e.depth);
        if (e.type == IMAGE_BITMAP) {
            // A DIB section keeps the file's own depth; without the flag the bitmap would take the
            // display's format and bmBitsPixel would say nothing about the file.
            HBITMAP bitmap = static_cast<HBITMAP>(
                LoadImageA(instance_, MAKEINTRESOURCEA(e.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
            BITMAP info{};
            ASSERT_NE(GetObjectA(bitmap, sizeof info, &info), 0);
            EXPECT_EQ(info.bmWidth, e.width);
            EXPECT_EQ(info.bmHeight, e.height);
            EXPECT_EQ(info.bmBitsPixel, e.depth);
        } else {
            core::IconImage image;
            ASSERT_TRUE(core::user::IconImageOf(LoadIconA(instance_, MAKEINTRESOURCEA(e.id)), &image));
            EXPECT_EQ(image.width, e.width);
            EXPECT_EQ(image.height, e.height);
            EXPECT_GT(std::set<std::uint32_t>(image.argb.begin(), image.argb.end()).size(), 3u) << "a picture";
        }
    }
    core::IconImage small;
    HICON smallIcon = static_cast<HICON>(LoadImageA(instance_, MAKEINTRESOURCEA(IDI_SMALL), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    ASSERT_TRUE(core::user::IconImageOf(smallIcon, &small));
    EXPECT_EQ(small.width, 16);
}

TEST_F(ResourcesTest, TheCheckerTileIsFourSquaresWhiteAndLightGrey) {
    int width = 0, height = 0;
    const auto rows = Pixels(IDB_CHECKER, &width, &height);
    ASSERT_EQ(width, 32);
    ASSERT_EQ(height, 32);
    // Two equal answers mean the top-left or bottom-right square: (3, 3) and (20, 20) are white,
    // (20, 3) is light grey.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(rows[y][x], (x < 16) == (y < 16) ? 0xFFFFFFu : 0xC0C0C0u) << "at (" << x << ", " << y << ")";
}

TEST_F(ResourcesTest, TheToolbarStripsShowTheSameEightPicturesInGreyAndInColourOnLightGrey) {
    int width = 0, height = 0, hotWidth = 0, hotHeight = 0;
    const auto grey = Pixels(IDB_TOOLBAR, &width, &height);
    const auto colour = Pixels(IDB_TOOLBAR_HOT, &hotWidth, &hotHeight);
    // These stop the test rather than only report, because the loops below index both strips with
    // the same x and y.
    ASSERT_EQ(width, 128);
    ASSERT_EQ(hotWidth, 128);
    ASSERT_EQ(hotHeight, height);
    // The shifts bind before the masks, so this compares red with green and red with blue:
    // 0xC0C0C0 is grey, 0x0000FF is not.
    auto isGrey = [](COLORREF c) { return (c & 0xFF) == (c >> 8 & 0xFF) && (c & 0xFF) == (c >> 16 & 0xFF); };
    // A cell is 16 pixels wide, so cell 3 covers columns 48 to 63.
    for (int cell = 0; cell < 8; ++cell) {
        SCOPED_TRACE(cell);
        std::set<COLORREF> greys, colours;
        for (int y = 0; y < height; ++y)
            for (int x = cell * 16; x < cell * 16 + 16; ++x) {
                EXPECT_TRUE(isGrey(grey[y][x]));
                EXPECT_EQ(grey[y][x] == 0xC0C0C0, colour[y][x] == 0xC0C0C0) << "one shape at (" << x << ", " << y << ")";
                greys.insert(grey[y][x]);
                colours.insert(colour[y][x]);
            }
        // The background counts as one, which leaves at least two shades for the picture itself.
        EXPECT_GE(greys.size(), 3u);
        EXPECT_TRUE(std::any_of(colours.begin(), colours.end(), [&](COLORREF c) { return !isGrey(c); }));
        EXPECT_EQ(grey[0][cell * 16], 0xC0C0C0u) << "the background";
    }
}

TEST_F(ResourcesTest, TheDrawnBusyCursorTurnsThroughItsFramesAroundItsHotSpot) {
    HCURSOR busy = LoadCursorFromFileA(LUMATROVE_WAIT_ANI);
    core::user::CursorShape shape;
    ASSERT_TRUE(core::user::CursorShapeOf(busy, &shape));
    ASSERT_GE(shape.frames.size(), 4u);
    // The loop uses one index for both lists, so a shorter list of steps would be read past its
    // end.
    ASSERT_EQ(shape.steps.size(), shape.frames.size());
    // Holds whole frames by their pixels; a repeated frame is not added again and leaves the set
    // smaller than the list.
    std::set<std::vector<std::uint32_t>> distinct;
    for (std::size_t i = 0; i < shape.frames.size(); ++i) {
        const core::IconImage& f = shape.frames[i];
        EXPECT_EQ(f.width, 32);
        EXPECT_EQ(f.height, 32);
        EXPECT_EQ(f.hotX, 16);
        EXPECT_EQ(f.hotY, 16);
        EXPECT_EQ(f.argb[0], 0u) << "the corners are clear";
        distinct.insert(f.argb);
        // Steps run through the frames in stored order, 100 ms apiece, so eight frames would make
        // a turn of 800 ms.
        EXPECT_EQ(shape.steps[i].frame, static_cast<int>(i));
        EXPECT_EQ(shape.steps[i].ms, 100);
    }
    EXPECT_EQ(distinct.size(), shape.frames.size()) << "every frame differs";
}

}  // namespace
