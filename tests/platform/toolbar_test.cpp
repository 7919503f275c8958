// The toolbar and the status bar as child windows of the core: their geometry, the toolbar's
// images and states as a desktop is handed them, and what its clicks send.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/core_inspection.h"
#include "tests/support/headless_test.h"
#include "tools/resource_files.h"

using namespace win32;
using namespace support;

namespace {

// Draws a small bitmap strip in memory, offers it as bitmap resources 200 and 201, and builds a
// five-record toolbar from it under a logged parent window before each test. A test then drives
// the toolbar with window messages, the back end's mouse calls or posted toolbar input. What
// follows is read from two places: snapshots of the button views, and the messages that the base
// fixture collects in log. Both pile up state within a test, so the log is cleared and the queue
// pumped around each step whose result is compared.
constexpr COLORREF kFace = 0xC0C0C0;
constexpr int kCell = 16;
// Three cells of one colour each, with the button face in every cell's top-left pixel.
const std::uint32_t kCellColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

// The tint is XORed into the cell colours only, so the corner pixels keep the face colour in both
// strips and can serve as the mask. With tint 0x00808080 the red cell 0xFFFF0000 becomes
// 0xFF7F8080; the tint's top byte is 0, so alpha stays opaque.
resource_files::Bytes Strip(std::uint32_t tint) {
    resource_files::Picture p{3 * kCell, kCell, {}};
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < 3 * kCell; ++x)
            p.argb.push_back(x % kCell == 0 && y == 0 ? 0xFFC0C0C0 : kCellColours[x / kCell] ^ tint);
    return resource_files::Bmp(p, 8);
}

// Must stay above kFiles: globals of one source file are initialised in the order they are
// defined, and kFiles takes data() and size() of these two. They are const, so the pointers hold
// for the whole run.
const resource_files::Bytes kStrip = Strip(0), kHotStrip = Strip(0x00808080);
const EmbeddedFile kFiles[] = {{200, IMAGE_BITMAP, kStrip.data(), kStrip.size()},
                               {201, IMAGE_BITMAP, kHotStrip.data(), kHotStrip.size()}};
// The trailing 2 is the number of entries in kFiles and has to grow with that array.
const ResourceScript kScript{nullptr, 0, nullptr, 0, nullptr, 0, kFiles, 2};

// Image 4 is declared but the strip holds three cells; the third record is disabled.
const TBBUTTON kButtons[] = {
    {0, 501, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0}, {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
    {1, 502, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0}, {2, 503, 0, TBSTYLE_BUTTON, {}, 0, 0},
    {4, 504, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
};

class ToolbarTest : public HeadlessTest {
protected:
    // The order matters: the toolbar takes its strip from instance_ and its place from parent_. If
    // the fatal assertion fails here, googletest skips the test body, so the tests may use
    // toolbar_ without checking it.
    void SetUp() override {
        HeadlessTest::SetUp();
        instance_ = CreateModuleInstance(&kScript);
        parent_ = CreateLoggedWindow();
        toolbar_ = Make(sizeof(TBBUTTON));
        ASSERT_NE(toolbar_, nullptr);
    }
    // Declares five images although the bitmap is 48 pixels wide, which is three cells of 16; that
    // is how record 4 comes to name an image without a cell. Only the record size varies between
    // calls, so a refusal can be put down to it alone.
    HWND Make(UINT recordSize) {
        return CreateToolbarEx(parent_, WS_CHILD | WS_VISIBLE | CCS_TOP, 77, 5, instance_, 200, kButtons,
                               static_cast<int>(std::size(kButtons)), kCell, kCell, 48, kCell, recordSize);
    }
    // Returns a copy of the state at this moment, so call it again after any input. The check is
    // an EXPECT because googletest's fatal assertions need a function returning void.
    std::vector<core::user::ToolbarButtonView> Buttons() {
        std::vector<core::user::ToolbarButtonView> buttons;
        EXPECT_TRUE(core::user::ToolbarButtonsOf(toolbar_, &buttons));
        return buttons;
    }
    // Gives toolbar client coordinates. The position counts separators as well and must be below
    // the number of buttons, since the index is not checked.
    POINT Centre(int position) {
        const RECT r = Buttons()[static_cast<std::size_t>(position)].rect;
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Returns the WM_COMMAND parameters in order of arrival, with the id in the low word and the
    // notification code in the high word. It reads the whole log, so a test with several cases has
    // to clear it in between.
    std::vector<WPARAM> CommandsSent() {
        std::vector<WPARAM> sent;
        for (const Message& m : log)
            if (m.hwnd == parent_ && m.msg == WM_COMMAND) {
                EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(toolbar_));
                sent.push_back(m.wParam);
            }
        return sent;
    }
    HINSTANCE instance_ = nullptr;
    HWND parent_ = nullptr;
    HWND toolbar_ = nullptr;
};

// The value 20 is the size of the record on 32-bit Windows, so the first expectation holds only in
// a build where sizeof(TBBUTTON) differs. The null parent is tried with a correct size, to show
// that it is refused on its own account.
TEST_F(ToolbarTest, OnlyTheRecordSizeOfThisBuildIsTaken) {
    EXPECT_EQ(Make(20), nullptr);
    EXPECT_EQ(Make(sizeof(TBBUTTON) + 4), nullptr);
    EXPECT_EQ(CreateToolbarEx(nullptr, WS_CHILD, 1, 5, instance_, 200, kButtons, 1, kCell, kCell, 48, kCell,
                              sizeof(TBBUTTON)),
              nullptr);
    // The refused calls leave the first toolbar alone: its count is still five, separator
    // included.
    EXPECT_EQ(SendMessageA(toolbar_, TB_BUTTONCOUNT, 0, 0), 5);
}

TEST_F(ToolbarTest, ButtonsSitInARowAcrossTheTopOfAToolbarOfThePlatformsHeight) {
    const auto& m = core::user::Metrics();
    const std::vector<core::user::ToolbarButtonView> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 5u);
    // Carries the right edge of one button to the next, so a gap or an overlap fails at the button
    // where it begins. The disabled button and the one without an image take full width too; only
    // the separator differs.
    int x = m.toolbarBorder;
    for (const auto& b : buttons) {
        EXPECT_EQ(b.rect.left, x);
        EXPECT_EQ(b.rect.top, m.toolbarBorder);
        EXPECT_EQ(b.rect.bottom - b.rect.top, kCell + m.toolbarPadding);
        EXPECT_EQ(b.rect.right - b.rect.left, b.separator ? m.toolbarSeparator : kCell + m.toolbarPadding);
        x = b.rect.right;
    }
    RECT bar, client;
    GetWindowRect(toolbar_, &bar);
    GetClientRect(parent_, &client);
    EXPECT_EQ(bar.bottom - bar.top, kCell + m.toolbarPadding + 2 * m.toolbarBorder);
    // The window rectangle is in screen coordinates and the client rectangle starts at 0, so a
    // width is compared here and not an edge.
    EXPECT_EQ(bar.right - bar.left, client.right);
    EXPECT_EQ(GetParent(toolbar_), parent_);
    EXPECT_EQ(GetWindowLongA(toolbar_, GWL_ID), 77);
}

TEST_F(ToolbarTest, EachButtonShowsItsCellAndTheHotListsCellWithTheMaskedColourClear) {
    HIMAGELIST hot = ImageList_LoadImageA(instance_, MAKEINTRESOURCEA(201), kCell, 8, kFace, IMAGE_BITMAP, LR_DEFAULTCOLOR);
    ASSERT_NE(hot, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(hot), 3);
    // The message returns the list set before, and 0 here means that there was none.
    EXPECT_EQ(SendMessageA(toolbar_, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(hot)), 0);
    const std::vector<core::user::ToolbarButtonView> buttons = Buttons();
    struct Case {
        int position;
        int cell;  // -1: nothing to show
    };
    // Position 1 is the separator and position 4 names image 4, beyond the strip's three cells.
    // The disabled button at position 3 still shows its cell.
    for (const Case c : {Case{0, 0}, Case{1, -1}, Case{2, 1}, Case{3, 2}, Case{4, -1}}) {
        SCOPED_TRACE(c.position);
        const auto& b = buttons[static_cast<std::size_t>(c.position)];
        if (c.cell < 0) {
            EXPECT_EQ(b.image.width, 0);
            EXPECT_EQ(b.hotImage.width, 0);
            continue;
        }
        ASSERT_EQ(b.image.width, kCell);
        ASSERT_EQ(b.hotImage.height, kCell);
        EXPECT_EQ(b.image.argb[0], 0u) << "the button face shows through";
        EXPECT_EQ(b.hotImage.argb[0], 0u);
        // Index 17 is row 1, column 1 of a 16-pixel-wide image, clear of the masked corner. For
        // the green cell the hot image must read 0xFF00FF00 ^ 0x00808080 = 0xFF807F80.
        EXPECT_EQ(b.image.argb[kCell + 1], kCellColours[c.cell]);
        EXPECT_EQ(b.hotImage.argb[kCell + 1], kCellColours[c.cell] ^ 0x00808080);
    }
    // Takes the list off the toolbar before destroying it; the test made the list and destroys it
    // itself. Afterwards the handle is dead, so a second destroy fails and the count is 0.
    EXPECT_EQ(SendMessageA(toolbar_, TB_SETHOTIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(hot));
    EXPECT_TRUE(ImageList_Destroy(hot));
    EXPECT_FALSE(ImageList_Destroy(hot));
    EXPECT_EQ(ImageList_GetImageCount(hot), 0);
    // These three calls differ from the good one in one point each: a resource id that kFiles
    // lacks, a cell width of 0, and a type other than bitmap.
    EXPECT_EQ(ImageList_LoadImageA(instance_, MAKEINTRESOURCEA(202), kCell, 8, kFace, IMAGE_BITMAP, 0), nullptr);
    EXPECT_EQ(ImageList_LoadImageA(instance_, MAKEINTRESOURCEA(201), 0, 8, kFace, IMAGE_BITMAP, 0), nullptr);
    EXPECT_EQ(ImageList_LoadImageA(instance_, MAKEINTRESOURCEA(201), kCell, 8, kFace, IMAGE_ICON, 0), nullptr);
}

TEST_F(ToolbarTest, AClickSendsTheButtonsCommandAndNothingElseSendsAny) {
    struct Case {
        const char* what;
        POINT down, up;
        std::vector<WPARAM> sent;
    };
    const Case cases[] = {
        {"the first button", Centre(0), Centre(0), {MAKEWPARAM(501, BN_CLICKED)}},
        {"a button after a separator", Centre(2), Centre(2), {MAKEWPARAM(502, BN_CLICKED)}},
        {"a separator", Centre(1), Centre(1), {}},
        {"a disabled button", Centre(3), Centre(3), {}},
        {"pressed on one button, released on another", Centre(0), Centre(2), {}},
        {"released off the buttons", Centre(0), POINT{1000, 5}, {}},
        {"past the last button", POINT{1000, 5}, POINT{1000, 5}, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        backend().MouseDown(toolbar_, c.down.x, c.down.y);
        backend().MouseUp(toolbar_, c.up.x, c.up.y);
        // Drains the queue before the log is read, so that a command arriving late is counted for
        // its own case and not the next one.
        PumpUntilIdle();
        EXPECT_EQ(CommandsSent(), c.sent) << c.what;
    }
    log.clear();
    EnableWindow(parent_, FALSE);
    // Sent straight to the toolbar, so the input routing cannot drop the click first. Only the
    // parent is disabled, hence the toolbar has to look beyond its own state.
    SendMessageA(toolbar_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(Centre(0).x), 5));
    SendMessageA(toolbar_, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(Centre(0).x), 5));
    EXPECT_TRUE(CommandsSent().empty()) << "a disabled window's toolbar takes no clicks";
}

// Indices count the separator, so index 2 is command 502. Index -1 stands for no button, and 9
// lies past the five records.
TEST_F(ToolbarTest, ADesktopsOwnButtonsHandTheirClicksBackByIndex) {
    using core::user::ToolbarInput;
    struct Case {
        const char* what;
        int press, release;
        std::vector<WPARAM> sent;
    };
    const Case cases[] = {
        {"a button", 2, 2, {MAKEWPARAM(502, BN_CLICKED)}},
        {"a separator", 1, 1, {}},
        {"released on another", 0, 2, {}},
        {"released off the buttons", 0, -1, {}},
        {"no such button", 9, 9, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        core::user::PostToolbarInput(toolbar_, c.press, ToolbarInput::Enter);
        core::user::PostToolbarInput(toolbar_, c.press, ToolbarInput::Press);
        core::user::PostToolbarInput(toolbar_, c.release, ToolbarInput::Release);
        PumpUntilIdle();
        EXPECT_EQ(CommandsSent(), c.sent) << c.what;
        // Leave comes after the commands are compared and needs a pump of its own before the hot
        // and pressed flags are read.
        core::user::PostToolbarInput(toolbar_, c.release, ToolbarInput::Leave);
        PumpUntilIdle();
        for (const auto& b : Buttons()) EXPECT_FALSE(b.hot || b.pressed) << c.what;
    }
}

TEST_F(ToolbarTest, HotAndPressedFollowThePointerAndEveryChangeIsAnnounced) {
    const POINT first = Centre(0), second = Centre(2);
    auto states = [&] {
        std::vector<std::pair<bool, bool>> s;
        for (const auto& b : Buttons()) s.emplace_back(b.hot, b.pressed);
        return s;
    };
    using S = std::vector<std::pair<bool, bool>>;
    const S none(5, {false, false});
    S hotFirst = none, pressedFirst = none, hotSecond = none;
    hotFirst[0] = {true, false};
    pressedFirst[0] = {true, true};
    hotSecond[2] = {true, false};

    // Drops the notices recorded while the window was set up, so the counts below cover this walk
    // alone.
    backend().ClearRecords();
    SendMessageA(toolbar_, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(first.x), static_cast<WORD>(first.y)));
    EXPECT_EQ(states(), hotFirst);
    SendMessageA(toolbar_, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(first.x + 1), static_cast<WORD>(first.y)));
    EXPECT_EQ(backend().ControlChanges().size(), 1u) << "moving within a button changes nothing";
    SendMessageA(toolbar_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(first.x), static_cast<WORD>(first.y)));
    EXPECT_EQ(states(), pressedFirst);
    SendMessageA(toolbar_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(second.x), static_cast<WORD>(second.y)));
    EXPECT_EQ(states(), hotSecond) << "the pressed button shows up again only under the pointer";
    SendMessageA(toolbar_, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(second.x), static_cast<WORD>(second.y)));
    EXPECT_EQ(states(), hotSecond);
    SendMessageA(toolbar_, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(states(), none);
    // The list must hold five notices, each naming the toolbar. The views pass through four
    // visible changes (hot, pressed, hot on the second, none), so the number expected is not
    // simply the number of distinct states.
    EXPECT_EQ(backend().ControlChanges(), std::vector<HWND>(5, toolbar_));
    EXPECT_TRUE(CommandsSent().empty());
}

TEST_F(ToolbarTest, BothBarsFitTheirEdgesAtFullWidthWhenMovedToNothing) {
    HWND status = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", parent_, 1);
    ASSERT_NE(status, nullptr);
    const auto& m = core::user::Metrics();
    const int toolbarHeight = kCell + m.toolbarPadding + 2 * m.toolbarBorder;
    struct Size {
        int width, height;
    };
    // The bars are asked for a zero size at 0,0 and must work out their place from the parent. The
    // 1 x 1 client shows that neither bar shrinks to fit: the toolbar reaches below the client
    // area, and the status bar, held by its bottom edge, starts above it.
    for (const Size client : {Size{640, 480}, Size{300, 900}, Size{1, 1}}) {
        SCOPED_TRACE(std::to_string(client.width) + " x " + std::to_string(client.height));
        core::user::ResizeClient(parent_, client.width, client.height);
        MoveWindow(status, 0, 0, 0, 0, FALSE);
        MoveWindow(toolbar_, 0, 0, 0, 0, FALSE);
        RECT outer, bar, line;
        GetWindowRect(parent_, &outer);
        GetWindowRect(toolbar_, &bar);
        GetWindowRect(status, &line);
        const int left = outer.left + m.frame, top = outer.top + m.frame + m.caption;  // the client area's corner
        EXPECT_EQ(bar.left, left);
        EXPECT_EQ(bar.top, top);
        EXPECT_EQ(bar.right, left + client.width);
        EXPECT_EQ(bar.bottom, top + toolbarHeight);
        EXPECT_EQ(line.left, left);
        EXPECT_EQ(line.right, left + client.width);
        EXPECT_EQ(line.bottom, top + client.height);
        EXPECT_EQ(line.top, top + client.height - m.statusBar);
    }
}

}  // namespace
