// Cursors and the clipboard.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/core_inspection.h"
#include "tests/support/headless_test.h"

using namespace win32;
using namespace support;

namespace {

using CursorTest = HeadlessTest;

// Each call returns what the call before it set, so the results trail the back end's list by one:
// the list reads wait, null, arrow while the returns are arrow, wait, null. The arrow shown at
// first is not in the list, since no call set it.
TEST_F(CursorTest, SetCursorReturnsTheCursorShownBefore) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow) << "one handle per system cursor";
    EXPECT_EQ(SetCursor(wait), arrow) << "the arrow shows at first";
    EXPECT_EQ(SetCursor(nullptr), wait);
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_EQ(backend().Cursors(), (std::vector<HCURSOR>{wait, nullptr, arrow}));
    EXPECT_FALSE(DestroyCursor(arrow)) << "shared cursors stay";
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    // Null is also the honest answer when no cursor was showing, so the return value alone does
    // not prove a refusal; the next line checks that the arrow stayed.
    EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(std::uintptr_t{0x1234505})), nullptr);
    EXPECT_EQ(core::user::CurrentCursor(), arrow) << "a bad handle changes nothing";
}

// ---------------------------------------------------------------- clipboard

class ClipboardTest : public HeadlessTest {
protected:
    // Makes a 3 x 2 bitmap of one colour, which the caller owns. It is created from the screen
    // because a new memory DC holds a monochrome bitmap. The old object is selected back before
    // DeleteDC, so the result is free to be selected elsewhere or deleted.
    HBITMAP Picture(COLORREF colour) {
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 2);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y) SetPixel(dc, x, y, colour);
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return bitmap;
    }
    // Deselects the bitmap again before returning, because a bitmap can be selected into only one
    // DC at a time.
    COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        COLORREF c = GetPixel(dc, x, y);
        SelectObject(dc, old);
        DeleteDC(dc);
        return c;
    }
};

// The first four calls run with the clipboard closed and must all fail. Window b is destroyed
// while it holds the clipboard open, without a CloseClipboard, and a must then be able to open it.
TEST_F(ClipboardTest, OnlyOpenOperationsWork) {
    HBITMAP picture = Picture(RGB(1, 2, 3));
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_BITMAP, picture), nullptr);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
    EXPECT_FALSE(CloseClipboard());
    HWND a = CreateLoggedWindow();
    HWND b = CreateLoggedWindow();
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b)) << "one window at a time";
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(b));
    DestroyWindow(b);
    EXPECT_TRUE(OpenClipboard(a)) << "a destroyed window gives the clipboard up";
}

TEST_F(ClipboardTest, TheCopySurvivesTheProgramDeletingItsBitmap) {
    HWND main = CreateLoggedWindow();
    HBITMAP picture = Picture(RGB(10, 20, 30));
    ASSERT_TRUE(OpenClipboard(main));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_BITMAP, picture), picture);
    ASSERT_TRUE(CloseClipboard());
    ASSERT_TRUE(DeleteObject(picture));

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    ASSERT_TRUE(OpenClipboard(main));
    // This handle belongs to the clipboard, so the test reads it and does not delete it. Pixel (2,
    // 1) is the last one of the 3 x 2 picture.
    HBITMAP held = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(held, nullptr);
    BITMAP info;
    ASSERT_EQ(GetObjectA(held, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(PixelOf(held, 2, 1), RGB(10, 20, 30));
    EXPECT_EQ(GetClipboardData(1), nullptr) << "only bitmaps";

    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, nullptr), nullptr) << "no image, nothing placed";
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    CloseClipboard();
}

}  // namespace
