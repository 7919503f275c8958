// A window's own scroll bars: shown while the page is smaller than the range, taking their room
// from the client area, and the input a desktop hands back for them.
#include <gtest/gtest.h>

#include "tests/support/core_inspection.h"
#include "tests/support/headless_test.h"

using namespace win32;
using namespace support;

namespace {

// Sets scroll ranges on one top-level window and checks what follows for its style bits, its
// client area and the messages it gets. The client size without bars is measured during setup, and
// later sizes are judged against it. A change that shows or hides a bar resizes the client, and
// the position is held within the range. Input from the desktop side is queued and reaches the
// window procedure when the test pumps.
class ScrollBarTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        window_ = CreateLoggedWindow();
        PumpUntilIdle();
        GetClientRect(window_, &start_);
        log.clear();
    }
    // Returns the position actually stored, which can differ from the one asked for; the minimum
    // is fixed at 0.
    int Set(int bar, int max, UINT page, int pos) {
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, max, page, pos, 0};
        return SetScrollInfo(window_, bar, &info, TRUE);
    }
    SCROLLINFO Get(int bar) {
        // The -1 values make a field that the call fails to fill show up in the comparison.
        SCROLLINFO info{sizeof info, SIF_ALL, -1, -1, 0, -1, -1};
        EXPECT_TRUE(GetScrollInfo(window_, bar, &info));
        return info;
    }
    RECT Client() {
        RECT r{};
        GetClientRect(window_, &r);
        return r;
    }
    bool Shown(DWORD style) { return (GetWindowLongA(window_, GWL_STYLE) & style) != 0; }
    HWND window_ = nullptr;
    RECT start_{};
};

TEST_F(ScrollBarTest, ABarShowsWhileItsPageIsSmallerThanItsRangeAndTakesItsRoomFromTheClient) {
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    ASSERT_GT(bar, 0);
    EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), bar);
    // A range from 0 to max holds max + 1 units: max 99 with page 100 needs no bar, max 100 does.
    // The cases share one window and build on each other, so their order matters.
    struct Case {
        const char* name;
        int which, max;
        UINT page;
        bool shown;
    } cases[] = {
        {"the page covers the range", SB_VERT, 99, 100, false},
        {"one pixel more than the page", SB_VERT, 100, 100, true},
        {"back within the page", SB_VERT, 50, 100, false},
        {"across", SB_HORZ, 2000, 100, true},
        {"across, gone again", SB_HORZ, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        bool before = Shown(c.which == SB_HORZ ? WS_HSCROLL : WS_VSCROLL);
        Set(c.which, c.max, c.page, 0);
        EXPECT_EQ(Shown(c.which == SB_HORZ ? WS_HSCROLL : WS_VSCROLL), c.shown);
        RECT client = Client();
        EXPECT_EQ(client.right, start_.right - (Shown(WS_VSCROLL) ? bar : 0));
        EXPECT_EQ(client.bottom, start_.bottom - (Shown(WS_HSCROLL) ? bar : 0));
        // WM_SIZE is expected just when the bar appears or goes, since a mere change of range
        // leaves the client area as it was.
        EXPECT_EQ(MessagesOf(window_, {WM_SIZE}).size(), before != c.shown ? 1u : 0u);
        PumpUntilIdle();
        EXPECT_TRUE(MessagesOf(window_, {WM_PAINT}).empty()) << "the caller repaints";
        core::user::ScrollBarView view;
        ASSERT_TRUE(core::user::ScrollBarOf(window_, c.which, &view));
        EXPECT_EQ(view.shown, c.shown);
        EXPECT_EQ(c.which == SB_VERT ? view.rect.left : view.rect.top,
                  c.which == SB_VERT ? client.right : client.bottom) << "beside the client area";
    }
}

TEST_F(ScrollBarTest, ThePositionStaysWhereAWholePageLiesWithinTheRange) {
    struct Case {
        int max;
        UINT page;
        int asked, pos;
    } cases[] = {{999, 100, 50, 50}, {999, 100, 950, 900}, {999, 100, -20, 0}, {999, 2000, 300, 0}, {999, 0, 999, 999}};
    // The highest position is max - page + 1, so 950 becomes 999 - 100 + 1 = 900. A page of 2000
    // is cut to the 1000 units of the range, which leaves 0; a page of 0 lets the position reach
    // 999.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(Set(SB_HORZ, c.max, c.page, c.asked), c.pos);
        SCROLLINFO info = Get(SB_HORZ);
        EXPECT_EQ(info.nPos, c.pos);
        EXPECT_EQ(info.nPage, std::min<UINT>(c.page, 1000));
        EXPECT_EQ(info.nMax, c.max);
    }
    SCROLLINFO wrongSize{sizeof(SCROLLINFO) - 4, SIF_ALL, 0, 10, 1, 5, 0};
    EXPECT_EQ(SetScrollInfo(window_, SB_HORZ, &wrongSize, TRUE), 0);
    EXPECT_FALSE(GetScrollInfo(window_, 7, &wrongSize));
    EXPECT_EQ(SetScrollInfo(nullptr, SB_VERT, &wrongSize, TRUE), 0);
}

TEST_F(ScrollBarTest, TheDesktopsThumbAndWheelArriveAsMessagesWithTheirPositions) {
    Set(SB_VERT, 999, 100, 0);
    log.clear();
    backend().Scroll(window_, SB_VERT, SB_THUMBTRACK, 700);
    backend().Scroll(window_, SB_VERT, SB_THUMBTRACK, 5000);
    backend().Wheel(window_, 30, 40, -WHEEL_DELTA, MK_SHIFT);
    PumpUntilIdle();
    std::vector<Message> seen;
    for (const Message& m : log)
        if (m.msg == WM_VSCROLL || m.msg == WM_MOUSEWHEEL) seen.push_back(m);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(LOWORD(seen[0].wParam), SB_THUMBTRACK);
    EXPECT_EQ(HIWORD(seen[0].wParam), 700);
    EXPECT_EQ(HIWORD(seen[1].wParam), 900) << "held as far as a whole page lies within the range";
    // The track position follows the held thumb, while nPos waits for the program to call
    // SetScrollInfo.
    EXPECT_EQ(Get(SB_VERT).nTrackPos, 900);
    EXPECT_EQ(Get(SB_VERT).nPos, 0) << "the program moves the position itself";
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen[2].wParam), -WHEEL_DELTA);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(seen[2].wParam), MK_SHIFT);
    POINT at{GET_X_LPARAM(seen[2].lParam), GET_Y_LPARAM(seen[2].lParam)};
    ASSERT_TRUE(ScreenToClient(window_, &at));
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40) << "in screen coordinates, as the wheel's pointer is";
}

TEST_F(ScrollBarTest, ADesktopsSizeHoldsTheClientAndTheShownBars) {
    Set(SB_VERT, 5000, 100, 0);
    Set(SB_HORZ, 5000, 100, 0);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // The given size includes the bars, so each shown bar is taken off it: 600 by 400 leaves 600 -
    // bar by 400 - bar.
    core::user::ResizeClient(window_, 600, 400);
    RECT client = Client();
    EXPECT_EQ(client.right, 600 - bar);
    EXPECT_EQ(client.bottom, 400 - bar);
}

}  // namespace
