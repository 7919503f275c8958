// What a desktop back end reads from the core: the clipboard image in the desktop's form, client
// placements and child windows.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/core_inspection.h"
#include "tests/support/headless_test.h"

using namespace win32;
using namespace support;

namespace {

class BackendViewTest : public HeadlessTest {
protected:
    HWND Child(HWND parent, int x, int y, int w, int h) {
        return CreateWindowExA(0, "Logged", "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, nullptr, nullptr, nullptr);
    }
};

TEST_F(BackendViewTest, ClipboardImageComesAsRowsOfRedGreenBlue) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 2);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetPixel(memory, 2, 1, RGB(1, 2, 3));
    // Selecting the old object back frees the bitmap from the memory DC before it goes to the
    // clipboard and is deleted later.
    SelectObject(memory, old);
    HWND window = CreateLoggedWindow();
    OpenClipboard(window);
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bitmap);
    CloseClipboard();
    // The back end is handed the clipboard's own copy.
    OpenClipboard(window);
    HBITMAP held = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    CloseClipboard();
    int width = 0, height = 0;
    std::vector<std::uint32_t> rows;
    ASSERT_TRUE(core::user::CopyBitmapPixels(core::gdi::BitmapOf(held), &width, &height, &rows));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    ASSERT_EQ(rows.size(), 6u);
    // Pixel (2, 1) is entry 1 * 3 + 2 = 5. Its value has red above green above blue under a full
    // top byte, the reverse of a COLORREF, which would be 0x030201.
    EXPECT_EQ(rows[1 * 3 + 2], 0xFF010203u);
    // A pixel that was not set reads as opaque black.
    EXPECT_EQ(rows[0], 0xFF000000u);
    EXPECT_FALSE(core::user::CopyBitmapPixels(nullptr, &width, &height, &rows));
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
}

TEST_F(BackendViewTest, PlacementsAndChildrenAreWhereTheCorePutThem) {
    HWND window = CreateLoggedWindow();
    HWND first = Child(window, 5, 7, 20, 10);
    HWND second = Child(window, 40, 0, 3, 3);
    // Children come in the order they were created, and only those of the window asked about.
    EXPECT_EQ(core::user::ChildWindows(window), (std::vector<HWND>{first, second}));
    EXPECT_TRUE(core::user::ChildWindows(first).empty());
    RECT r{};
    ASSERT_TRUE(core::user::ClientPlacement(first, &r));
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 7);
    // Right and bottom are edges, not sizes: 5 + 20 and 7 + 10. A child's placement is measured
    // from its parent's client area.
    EXPECT_EQ(r.right, 25);
    EXPECT_EQ(r.bottom, 17);
    RECT outer{}, client{}, placed{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    ASSERT_TRUE(core::user::ClientPlacement(window, &placed));
    // GetClientRect starts at 0, 0, so its right and bottom are the width and height. The frame's
    // thickness is left open: the client area only has to keep within the outer rectangle's left
    // and bottom edges.
    EXPECT_EQ(placed.right - placed.left, client.right);
    EXPECT_EQ(placed.bottom - placed.top, client.bottom);
    EXPECT_GE(placed.left, outer.left);
    EXPECT_LE(placed.bottom, outer.bottom);
    EXPECT_FALSE(core::user::ClientPlacement(nullptr, &r));
}

}  // namespace
