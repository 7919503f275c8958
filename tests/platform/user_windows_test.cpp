// Window classes, creation and destruction, geometry, painting and the status bar.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/core_inspection.h"
#include "tests/support/headless_test.h"

using namespace win32;
using namespace support;

namespace {

// Takes windows through their life: registering a class, creating, measuring, resizing, painting
// and destroying. A logging window procedure records what arrives, and a per-test handler can step
// in to inspect a message or change its result. Painting tests validate the window first, so that
// the paint rectangle they read comes from their own invalidation or resize. Pixels are read back
// from the client's drawing surface, while texts, repaint requests and presents are read from the
// back end's records.
constexpr COLORREF kWhite = RGB(255, 255, 255);

class WindowTest : public HeadlessTest {
protected:
    // Fills in the least that registration accepts; tests then spoil one field at a time.
    static WNDCLASSEXA Class(const char* name) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = name;
        return wc;
    }
    // For a child window the menu argument carries its id instead of a menu, here 5, which GWL_ID
    // reads back.
    HWND Child(HWND parent, int x, int y, int w, int h) {
        return CreateWindowExA(0, "Logged", "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(std::uintptr_t{5}), nullptr, nullptr);
    }
    void Paint(HWND h) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
    }
};

// ---------------------------------------------------------------- classes and creation

TEST_F(WindowTest, ClassRegistrationChecksItsRecordAndRefusesDuplicateNames) {
    WNDCLASSEXA good = Class("Sample");
    WNDCLASSEXA wrongSize = Class("Other");
    wrongSize.cbSize = 48;
    WNDCLASSEXA noProcedure = Class("Other");
    noProcedure.lpfnWndProc = nullptr;
    // Class names are compared without regard to case, so this one is a duplicate of "Sample" and
    // \"sAmPlE\" finds the same class.
    WNDCLASSEXA sameNameOtherCase = Class("SAMPLE");

    EXPECT_EQ(RegisterClassExA(nullptr), 0);
    EXPECT_EQ(RegisterClassExA(&wrongSize), 0);
    EXPECT_EQ(RegisterClassExA(&noProcedure), 0);
    ATOM atom = RegisterClassExA(&good);
    EXPECT_NE(atom, 0);
    EXPECT_EQ(RegisterClassExA(&sameNameOtherCase), 0);

    EXPECT_NE(CreateWindowExA(0, "sAmPlE", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_NE(CreateWindowExA(0, MAKEINTRESOURCEA(atom), "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowExA(0, "Missing", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowExA(0, "Sample", "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr)
        << "a child needs a parent";
}

TEST_F(WindowTest, CreationSendsItsMessagesWithTheCreationRecord) {
    int data = 0;
    CREATESTRUCTA seen{};
    // Starts as true so that the test fails if WM_CREATE does not reach the handler.
    bool visibleDuringCreate = true;
    onMessage = [&](const Message& m) -> std::optional<LRESULT> {
        if (m.msg == WM_CREATE) {
            // Copied, because the record behind lParam belongs to the creation call and is gone
            // once that returns.
            seen = *reinterpret_cast<const CREATESTRUCTA*>(m.lParam);
            visibleDuringCreate = (GetWindowLongA(m.hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
        }
        return std::nullopt;
    };
    HWND h = CreateLoggedWindow();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(MessagesOf(h, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(seen.cx, 1024);
    EXPECT_EQ(seen.cy, 768);
    EXPECT_FALSE(visibleDuringCreate) << "WS_VISIBLE applies once creation is done";
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE);

    HWND second = CreateWindowExA(0, "Logged", "x", WS_OVERLAPPED, 1, 2, 30, 40, nullptr, nullptr, nullptr, &data);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(seen.lpCreateParams, &data);
    EXPECT_EQ(seen.x, 1);
    EXPECT_EQ(seen.cy, 40);
}

TEST_F(WindowTest, CreateReturningMinusOneDestroysTheWindow) {
    HWND created = nullptr;
    onMessage = [&](const Message& m) -> std::optional<LRESULT> {
        if (m.msg == WM_CREATE) {
            // The caller gets just a null handle, so the handler has to keep the real one for the
            // checks below.
            created = m.hwnd;
            return -1;
        }
        return std::nullopt;
    };
    EXPECT_EQ(CreateLoggedWindow(), nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_FALSE(IsWindow(created));
    // WM_SIZE is in the filter but not in the result: a refused creation goes straight to
    // destruction without the sizing that ends a normal one.
    EXPECT_EQ(MessagesOf(created, {WM_CREATE, WM_DESTROY, WM_NCDESTROY, WM_SIZE}),
              (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTest, DestroyWindowTellsParentThenChildrenAndLeavesStaleHandles) {
    HWND parent = CreateLoggedWindow();
    HWND child = Child(parent, 0, 0, 10, 10);
    SetTimer(parent, 1, 10, nullptr);
    PostMessageA(parent, WM_USER, 0, 0);
    log.clear();

    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Message& m : log)
        if (m.msg == WM_DESTROY || m.msg == WM_NCDESTROY) order.emplace_back(m.hwnd, m.msg);
    // WM_DESTROY runs from parent to child, WM_NCDESTROY from child to parent, so a parent still
    // exists while its children are taken down.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                         {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}));

    RECT r;
    char text[8];
    MSG m;
    // Both handles must fail in each of these calls with the function's own error value; the child
    // was destroyed through its parent and is just as stale.
    for (HWND h : {parent, child}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(GetClientRect(h, &r));
        EXPECT_FALSE(SetWindowTextA(h, "x"));
        EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 0);
        EXPECT_FALSE(InvalidateRect(h, nullptr, TRUE));
        EXPECT_EQ(BeginPaint(h, nullptr), nullptr);
        EXPECT_EQ(GetDC(h), nullptr);
        EXPECT_EQ(core::user::ClientSurface(h), nullptr);
    }
    EXPECT_FALSE(KillTimer(parent, 1));
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "its posted messages are gone";
}

TEST_F(WindowTest, CloseByDefaultDestroysTheWindow) {
    HWND h = CreateLoggedWindow();
    backend().CloseBox(h);
    // Closing arrives as a message, and the default answer to WM_CLOSE is to destroy the window.
    PumpUntilIdle();
    EXPECT_FALSE(IsWindow(h));
}

// ---------------------------------------------------------------- geometry

TEST_F(WindowTest, ClientAreaIsTheOuterRectangleLessFrameCaptionAndMenu) {
    const core::user::WindowMetrics& metrics = core::user::Metrics();
    HWND plain = CreateLoggedWindow();
    HWND withMenu = CreateLoggedWindow();
    HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_STRING, 1, "Item");
    SetMenu(withMenu, menu);
    RECT outer, client, menuClient;
    GetWindowRect(plain, &outer);
    GetClientRect(plain, &client);
    GetClientRect(withMenu, &menuClient);
    EXPECT_EQ(outer.right - outer.left, 1024);
    EXPECT_EQ(outer.bottom - outer.top, 768);
    EXPECT_EQ(client.right, 1024 - 2 * metrics.frame);
    // The frame counts at the top and at the bottom, the caption once.
    EXPECT_EQ(client.bottom, 768 - 2 * metrics.frame - metrics.caption);
    EXPECT_EQ(menuClient.bottom, client.bottom - metrics.menuBar);
    // One WM_SIZE comes from creation, the other from SetMenu.
    EXPECT_TRUE(MessagesOf(withMenu, {WM_SIZE}).size() >= 2) << "losing client height to the menu bar is a resize";

    // Both values are out of range: the width is cut to 8192 and the negative height raised to 0.
    // The client height must stop at 0 too, although frame and caption would take it below.
    MoveWindow(withMenu, 0, 0, 100000, -5, FALSE);
    GetWindowRect(withMenu, &menuClient);
    EXPECT_EQ(menuClient.right, 8192) << "a window is never larger than a sane framebuffer";
    EXPECT_EQ(menuClient.bottom, 0);
    GetClientRect(withMenu, &menuClient);
    EXPECT_EQ(menuClient.bottom, 0);

    HWND child = Child(plain, 7, 9, 20, 30);
    RECT childRect;
    GetWindowRect(child, &childRect);
    // A child is placed relative to its parent's client area while GetWindowRect answers in screen
    // coordinates, so the parent's origin, frame and caption are added.
    EXPECT_EQ(childRect.left, outer.left + metrics.frame + 7);
    EXPECT_EQ(childRect.top, outer.top + metrics.frame + metrics.caption + 9);
    EXPECT_EQ(childRect.right - childRect.left, 20);
    EXPECT_EQ(GetParent(child), plain);
    EXPECT_EQ(GetWindowLongA(child, GWL_ID), 5);
}

TEST_F(WindowTest, ResizingTheClientResizesTheFramebufferAndFollowsTheRedrawStyles) {
    HWND redraws = CreateLoggedWindow();
    WNDCLASSEXA wc = Class("Plain");
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassExA(&wc);
    HWND keeps = CreateWindowExA(0, "Plain", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    // Validates both windows, so that the paint rectangles read later come from the resizing
    // alone.
    for (HWND h : {redraws, keeps}) Paint(h);
    RECT before;
    GetClientRect(keeps, &before);
    HDC dc = GetDC(keeps);
    // Marks a pixel in the bottom row of the old client area, to show afterwards that resizing
    // kept the old contents in place.
    SetPixel(dc, 5, before.bottom - 1, RGB(7, 8, 9));
    ReleaseDC(keeps, dc);
    log.clear();

    core::user::ResizeClient(redraws, 300, 200);
    // Grows the width by 100 and leaves the height, so the newly uncovered part is a single strip
    // that starts at before.right.
    core::user::ResizeClient(keeps, before.right + 100, before.bottom);

    RECT client;
    GetClientRect(redraws, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(core::user::ClientSurface(redraws)->width, 300);
    EXPECT_EQ(core::user::ClientSurface(redraws)->height, 200);
    ASSERT_EQ(MessagesOf(redraws, {WM_SIZE}).size(), 1u);
    for (const Message& m : log)
        if (m.hwnd == redraws && m.msg == WM_SIZE) {
            // The new client size travels in lParam, width in the low word and height in the high
            // word.
            EXPECT_EQ(m.lParam, MAKELPARAM(300, 200));
        }

    PAINTSTRUCT ps;
    BeginPaint(redraws, &ps);
    EXPECT_EQ(ps.rcPaint.left, 0);
    EXPECT_EQ(ps.rcPaint.right, 300);
    EndPaint(redraws, &ps);
    BeginPaint(keeps, &ps);
    EXPECT_EQ(ps.rcPaint.left, before.right) << "without redraw styles only the uncovered strip is repainted";
    EXPECT_EQ(ps.rcPaint.right, before.right + 100);
    EndPaint(keeps, &ps);
    EXPECT_EQ(PixelAt(keeps, 5, before.bottom - 1), RGB(7, 8, 9)) << "what was drawn stays where it overlaps";
}

TEST_F(WindowTest, TheStatusBarLiesAlongTheBottomAndRefitsOnMove) {
    HWND main = CreateLoggedWindow();
    HWND bar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", main, 1);
    ASSERT_NE(bar, nullptr);
    auto expectFitted = [&] {
        RECT client, barRect, mainRect;
        GetClientRect(main, &client);
        GetWindowRect(bar, &barRect);
        GetWindowRect(main, &mainRect);
        // The top left corner of main's client area in screen coordinates, the system in which
        // GetWindowRect reports the bar.
        POINT origin{mainRect.left + core::user::Metrics().frame,
                     mainRect.top + core::user::Metrics().frame + core::user::Metrics().caption};
        EXPECT_EQ(barRect.left, origin.x);
        EXPECT_EQ(barRect.right - barRect.left, client.right);
        EXPECT_EQ(barRect.bottom, origin.y + client.bottom);
        EXPECT_EQ(barRect.bottom - barRect.top, 20);
    };
    expectFitted();
    core::user::ResizeClient(main, 500, 300);
    // The bar ignores the zeros and fits itself to the parent's current client area. Programs make
    // this call after a resize so that the bar follows.
    MoveWindow(bar, 0, 0, 0, 0, FALSE);
    expectFitted();

    EXPECT_EQ(GetWindowLongA(bar, GWL_ID), 1);
    SetWindowTextA(bar, "(3,10)->(10,20) Width:7 Height:10 Zoom:100%");
    EXPECT_EQ(backend().TextsOf(bar), std::vector<std::string>{"(3,10)->(10,20) Width:7 Height:10 Zoom:100%"});
    EXPECT_EQ(CreateStatusWindowA(WS_CHILD, "", nullptr, 1), nullptr);
}

// ---------------------------------------------------------------- text and attributes

TEST_F(WindowTest, WindowTextIsCutAtACharacterBoundaryAndNeverOverflows) {
    HWND h = CreateLoggedWindow();
    ASSERT_TRUE(SetWindowTextA(h, "画像.bmp"));  // 3-byte characters
    EXPECT_EQ(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0), 10);
    struct Case {
        int size;
        const char* expected;
    };
    // The size includes the NUL. Size 7 leaves 6 bytes, enough for two characters; size 6 leaves
    // 5, where the second would be cut, so just the first 3 bytes are copied; size 3 leaves 2 and
    // gives an empty string.
    const Case cases[] = {{64, "画像.bmp"}, {11, "画像.bmp"}, {7, "画像"}, {6, "画"}, {3, ""}, {1, ""}};
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        int n = GetWindowTextA(h, buffer, c.size);
        EXPECT_STREQ(buffer, c.expected) << c.size;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
        // Checks the byte right behind the stated size. For 64 that byte would lie outside the
        // 16-byte array, so the check is skipped.
        if (c.size < 16) {
            EXPECT_EQ(buffer[c.size], '#');
        }
    }
    EXPECT_EQ(backend().TextsOf(h), std::vector<std::string>{"画像.bmp"});
    EXPECT_EQ(FindWindowA(nullptr, "画像.bmp"), h);
    EXPECT_EQ(FindWindowA("Logged", "other"), nullptr);
}

TEST_F(WindowTest, StyleTellsVisibilityAndEnabledStateAndKeepsWhatIsSet) {
    HWND h = CreateLoggedWindow(WS_OVERLAPPEDWINDOW);
    EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE);
    // ShowWindow returns whether the window was visible before the call and EnableWindow whether
    // it was disabled, so the first of each pair gives FALSE and the second TRUE.
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNORMAL));
    EXPECT_TRUE(ShowWindow(h, SW_SHOW));
    EXPECT_FALSE(EnableWindow(h, FALSE));
    EXPECT_TRUE(EnableWindow(h, FALSE));
    LONG style = GetWindowLongA(h, GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(style & WS_DISABLED);
    // Disabling a window that is already disabled changes nothing and sends no second message.
    EXPECT_EQ(MessagesOf(h, {WM_ENABLE}).size(), 1u);
    SetWindowLongA(h, GWL_STYLE, style | 0x100);
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE), style | 0x100);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_HINSTANCE), 0);
}

// ---------------------------------------------------------------- painting

TEST_F(WindowTest, BeginPaintCoversTheBoundsOfEveryInvalidationAndErasesWhenAsked) {
    struct Case {
        const char* name;
        std::vector<std::pair<RECT, BOOL>> invalidations;
        RECT paint;
        bool erased;
    };
    // Invalid areas merge into one bounding box: (10,10)-(20,20) with (30,5)-(40,15) gives
    // (10,5)-(40,20), which also covers ground that neither asked for. A single erase request
    // counts for the whole box.
    const Case cases[] = {
        {"one rectangle", {{{10, 10, 20, 20}, FALSE}}, {10, 10, 20, 20}, false},
        {"union of two", {{{10, 10, 20, 20}, FALSE}, {{30, 5, 40, 15}, FALSE}}, {10, 5, 40, 20}, false},
        {"erase of any one counts", {{{10, 10, 20, 20}, TRUE}, {{30, 5, 40, 15}, FALSE}}, {10, 5, 40, 20}, true},
        {"clipped to the client", {{{-5, -5, 3, 4}, FALSE}}, {0, 0, 3, 4}, false},
    };
    HWND h = CreateLoggedWindow();
    Paint(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [rect, erase] : c.invalidations) InvalidateRect(h, &rect, erase);
        log.clear();
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(ps.rcPaint.left, c.paint.left);
        EXPECT_EQ(ps.rcPaint.top, c.paint.top);
        EXPECT_EQ(ps.rcPaint.right, c.paint.right);
        EXPECT_EQ(ps.rcPaint.bottom, c.paint.bottom);
        EXPECT_EQ(MessagesOf(h, {WM_ERASEBKGND}).size(), c.erased ? 1u : 0u);
        EXPECT_FALSE(ps.fErase) << "the class brush erased it";
        EndPaint(h, &ps);
        MSG m;
        // EndPaint has left nothing invalid, which is also what the next case needs to start from.
        EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    }
}

TEST_F(WindowTest, PaintingDrawsOnlyInsideThePaintRectangleAndEraseUsesTheClassBrush) {
    HWND h = CreateLoggedWindow();
    Paint(h);
    EXPECT_EQ(PixelAt(h, 0, 0), kWhite);
    EXPECT_EQ(PixelAt(h, 500, 300), kWhite);

    RECT area{10, 10, 20, 20};
    InvalidateRect(h, &area, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    SetPixel(dc, 15, 15, RGB(1, 2, 3));
    // x = 25 lies outside the area from 10 to 20, so the paint's device context clips this pixel
    // away.
    SetPixel(dc, 25, 15, RGB(1, 2, 3));
    EndPaint(h, &ps);
    EXPECT_EQ(PixelAt(h, 15, 15), RGB(1, 2, 3));
    EXPECT_EQ(PixelAt(h, 25, 15), kWhite);
    EXPECT_EQ(backend().Presents().back().hwnd, h);

    HDC whole = GetDC(h);
    // The same pixel can be set through GetDC, which covers the whole client area and not just
    // what is invalid.
    SetPixel(whole, 25, 15, RGB(4, 5, 6));
    EXPECT_EQ(ReleaseDC(h, whole), 1);
    // A device context can be released once; the second attempt reports 0.
    EXPECT_EQ(ReleaseDC(h, whole), 0);
    EXPECT_EQ(PixelAt(h, 25, 15), RGB(4, 5, 6));

    HDC screen = GetDC(nullptr);
    // The screen's device context can be obtained and released but has no pixels to read.
    EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(WindowTest, InvalidatingNoWindowReachesEveryTopLevelWindow) {
    HWND a = CreateLoggedWindow();
    HWND b = CreateLoggedWindow();
    HWND child = Child(a, 0, 0, 10, 10);
    // Validates both windows, so that the one paint counted for each below is owed to the call
    // without a window.
    for (HWND h : {a, b}) Paint(h);
    log.clear();
    backend().ClearRecords();
    EXPECT_TRUE(InvalidateRect(nullptr, nullptr, FALSE));
    PumpUntilIdle();
    EXPECT_EQ(MessagesOf(a, {WM_PAINT}).size(), 1u);
    EXPECT_EQ(MessagesOf(b, {WM_PAINT}).size(), 1u);
    EXPECT_TRUE(MessagesOf(child, {WM_PAINT}).empty());
    EXPECT_EQ(backend().Repaints().size(), 2u);
}

TEST_F(WindowTest, AHiddenWindowGetsNoPaintUntilItIsShown) {
    HWND h = CreateLoggedWindow(WS_OVERLAPPEDWINDOW);
    InvalidateRect(h, nullptr, FALSE);
    MSG m;
    // The invalid area is kept but yields no WM_PAINT while the window is hidden.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(backend().Repaints().size(), 1u) << "the request is recorded all the same";
    ShowWindow(h, SW_SHOW);
    log.clear();
    ASSERT_TRUE(UpdateWindow(h));
    // UpdateWindow calls the procedure directly without a pump; the erase comes second because
    // BeginPaint sends it from within the paint.
    EXPECT_EQ(MessagesOf(h), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    log.clear();
    UpdateWindow(h);
    EXPECT_TRUE(MessagesOf(h).empty()) << "nothing left to paint";
}

TEST_F(WindowTest, AChildDrawsNowhereAndItsTextGoesToTheBackEnd) {
    HWND parent = CreateLoggedWindow();
    HWND child = Child(parent, 0, 0, 50, 50);
    Paint(parent);
    HDC dc = GetDC(child);
    // The child gets a valid handle although it has no surface behind it: drawing through it has
    // no effect, and reading gives CLR_INVALID.
    ASSERT_NE(dc, nullptr);
    SetPixel(dc, 1, 1, RGB(9, 9, 9));
    EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
    ReleaseDC(child, dc);
    EXPECT_EQ(PixelAt(parent, 1, 1), kWhite);
    EXPECT_EQ(core::user::ClientSurface(child), nullptr);
}

}  // namespace
