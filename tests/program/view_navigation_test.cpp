// Seeing all of an image: the scroll bars, scrolling by bars, wheel, keys and drags, the zoom
// steps and fit, and the mapping of the pointer at any scroll position and zoom.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "program/commands.h"
#include "resources/resource_ids.h"
#include "tests/support/program.h"

using namespace win32;
using namespace support;

namespace {

// Opens images whose colours tell their own coordinates, moves the view by scroll bars, wheel,
// keys and drags, and reads window pixels to see which image point lies there. A level pairs a
// zoom mode of App with its scale as a multiplier and a divisor; the modes are not in order of
// size, so tests walk the table instead of counting modes up. ShownOf works out the expected
// colour, with averaging for shrunk levels, and the fixture turns input into messages and pumps
// them through the accelerator table. Scroll positions are in window pixels, so an image point
// shows at its scaled place less the scroll.
struct Level {
    INT mode;
    int multiplier, divisor;
    const char* percent;
};
// From the smallest to the largest, as the zoom steps go.
const Level kLevels[] = {{3, 1, 8, "12"}, {4, 1, 4, "25"},  {2, 1, 2, "50"}, {0, 1, 1, "100"},
                         {1, 2, 1, "200"}, {5, 4, 1, "400"}, {6, 8, 1, "800"}};

// A colour of its own for every pixel of images up to 4096 x 4096.
TestImage Distinct(int width, int height) {
    TestImage image{width, height, {}};
    // The column fills the low 12 bits and the row the next 12, so a colour read back names its
    // pixel: (3, 5) is 0x005003.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels.push_back(static_cast<COLORREF>(x | (y & 0xFFF) << 12));
    return image;
}

// What a window pixel shows of the image point (x, y) at a level: the pixel itself, or, shrunk,
// the per-channel mean of the n x n block whose top-left pixel it is.
COLORREF ShownOf(const TestImage& image, const Level& level, int x, int y) {
    // Only the divisor matters here. For levels of 100 % and above callers pass a divisor of 1,
    // and the sums then give back the pixel itself.
    int n = level.divisor;
    COLORREF mean = 0;
    for (int shift : {0, 8, 16}) {
        // Starting at half the divisor rounds to the nearest value: for a 2 x 2 block with 1, 2,
        // 2, 2 the sum is 2 + 7 = 9, and 9 / 4 gives 2 where 7 / 4 would give 1.
        COLORREF sum = static_cast<COLORREF>(n * n / 2);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) sum += image.At(x + i, y + j) >> shift & 0xFF;
        mean |= sum / static_cast<COLORREF>(n * n) << shift;
    }
    return mean;
}

class ViewTest : public QuietProgramTest {
protected:
    void SetUp() override {
        QuietProgramTest::SetUp();
        window_ = StartWindow();
        // Loaded before the first Pump, which hands the table on; the Ctrl shortcuts for the zoom
        // depend on it.
        accelerators_ = LoadAcceleratorsA(App.Instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
        Pump();
    }
    void Pump() { PumpUntilIdle(accelerators_); }
    void Open(const TestImage& image) {
        WriteBmp24(PathInTemp("image.bmp"), image);
        OpenThroughDialog(window_, PathInTemp("image.bmp"));
        Pump();
        App.CheckBackground = 0;
    }
    void Keys(WORD vk, bool ctrl = false, int times = 1) {
        // The key presses are queued together and handled by the one Pump after them.
        for (int i = 0; i < times; ++i) backend().KeyDown(window_, vk, ctrl);
        Pump();
    }
    // Client rows from ToolbarOffset to the status bar's top show the image.
    RECT Canvas() {
        RECT client{}, status{};
        GetClientRect(window_, &client);
        GetWindowRect(App.StatusBar, &status);
        // The status bar's rectangle is in screen coordinates, so only its height is used. The
        // right and bottom edges are the first column and row outside the canvas.
        return RECT{0, App.ToolbarOffset, client.right, client.bottom - (status.bottom - status.top)};
    }
    SCROLLINFO Bar(int bar) {
        SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(window_, bar, &info);
        return info;
    }
    bool Shown(DWORD bar) { return (GetWindowLongA(window_, GWL_STYLE) & bar) != 0; }
    bool Grayed(WORD item) { return (GetMenuState(GetMenu(window_), item, MF_BYCOMMAND) & MF_GRAYED) != 0; }
    // Six steps lead from the largest of the seven levels to the smallest; a step too many stays
    // there, so seven work from any level.
    void ToSmallest() { Keys(VK_OEM_MINUS, true, 7); }
    HWND window_ = nullptr;
    HACCEL accelerators_ = nullptr;
};

TEST_F(ViewTest, ScrolledToItsFarCornerAtEveryLevelTheImageShowsItsLastPixelThere) {
    const TestImage image = Distinct(1200, 900);
    Open(image);
    // Far outside the image, so that the outline cannot colour a pixel the test reads.
    App.StartX = App.EndX = App.StartY = App.EndY = 1 << 20;  // no outline in sight
    ToSmallest();
    for (const Level& level : kLevels) {
        SCOPED_TRACE(std::string(level.percent) + " %");
        // ToSmallest has already set the first level; the later ones are one step up from the
        // level before.
        if (&level != kLevels) Keys(VK_OEM_PLUS, true);
        ASSERT_EQ(App.ZoomMode, level.mode);
        Keys(VK_END);
        const RECT canvas = Canvas();
        // The sizes are rounded down: at 12 % the image is 150 by 112 pixels, since 900 / 8 is
        // 112.5.
        int width = 1200 * level.multiplier / level.divisor, height = 900 * level.multiplier / level.divisor;
        bool across = width > canvas.right, down = height > canvas.bottom - canvas.top;
        EXPECT_EQ(Shown(WS_HSCROLL), across);
        EXPECT_EQ(Shown(WS_VSCROLL), down);
        // An image larger than the canvas ends at the canvas edge once scrolled to its end; a
        // smaller one ends at its own last pixel.
        int x = across ? canvas.right - 1 : width - 1;
        int y = down ? canvas.bottom - 1 : canvas.top + height - 1;
        int last = level.divisor > 1 ? level.divisor : 1;
        // Shrunk, the last window pixel stands for the last whole block: at 12 % row 111 begins at
        // image row 888 and averages rows 888 to 895, so rows 896 to 899 are not shown. Enlarged,
        // it belongs to pixel (1199, 899) itself.
        int lastX = level.divisor > 1 ? (width - 1) * last : 1199, lastY = level.divisor > 1 ? (height - 1) * last : 899;
        EXPECT_EQ(PixelAt(window_, x, y), ShownOf(image, {level.mode, 1, last, ""}, lastX, lastY));
        Keys(VK_HOME);
        EXPECT_EQ(PixelAt(window_, 0, canvas.top), ShownOf(image, {level.mode, 1, last, ""}, 0, 0))
            << "Home goes back to the top-left corner";
    }
}

TEST_F(ViewTest, ADragAfterScrollingSelectsThePixelsUnderThePointerAtEveryLevel) {
    const TestImage image = Distinct(1200, 900);
    Open(image);
    ToSmallest();
    for (const Level& level : kLevels) {
        SCOPED_TRACE(std::string(level.percent) + " %");
        if (&level != kLevels) Keys(VK_OEM_PLUS, true);
        // The amounts are not multiples of the larger scales, so the view can start in the middle
        // of an enlarged pixel.
        backend().Scroll(window_, SB_HORZ, SB_THUMBTRACK, 137);
        backend().Scroll(window_, SB_VERT, SB_THUMBPOSITION, 91);
        Pump();
        const int t = App.ToolbarOffset;
        // Both points lie inside the picture even at 12 %, where it is 150 by 112. Unscrolled,
        // they stand for image points (320, 240) and (960, 720) there.
        const POINT from{40, t + 30}, to{120, t + 90};
        // Read before the press, while the outline of this drag cannot lie over the two pixels.
        COLORREF underFrom = PixelAt(window_, from.x, from.y), underTo = PixelAt(window_, to.x, to.y);
        backend().MouseDown(window_, from.x, from.y);
        backend().MouseMove(window_, to.x, to.y);
        backend().MouseUp(window_, to.x, to.y);
        Pump();
        int n = level.divisor;
        Level block{level.mode, 1, n, ""};
        // Compares colours and not coordinates, so the check holds wherever the scroll bars came
        // to rest.
        EXPECT_EQ(ShownOf(image, block, App.StartX, App.StartY), underFrom) << App.StartX << "," << App.StartY;
        EXPECT_EQ(ShownOf(image, block, App.EndX, App.EndY), underTo) << App.EndX << "," << App.EndY;
    }
}

TEST_F(ViewTest, TheBarsTheWheelTheKeysAndTheMiddleButtonScrollTheView) {
    Open(Distinct(2000, 1500));
    const int t = App.ToolbarOffset;
    struct Case {
        const char* name;
        std::function<void(HeadlessBackend&, HWND)> input;
        // Works out the expected position from the start, the page sizes and the largest
        // positions, because those depend on the window's size.
        std::function<POINT(POINT start, int pageX, int pageY, int maxX, int maxY)> want;
    };
    // A line is 32 pixels and a notch of the wheel 96, three lines. Pages and ends are limited to
    // the range, so a page left from 500 with a page of 600 gives 0, not -100.
    const Case cases[] = {
        {"the bar's arrow down", [](HeadlessBackend& b, HWND w) { b.Scroll(w, SB_VERT, SB_LINEDOWN); },
         [](POINT s, int, int, int, int) { return POINT{s.x, s.y + 32}; }},
        {"the bar's page left", [](HeadlessBackend& b, HWND w) { b.Scroll(w, SB_HORZ, SB_PAGELEFT); },
         [](POINT s, int px, int, int, int) { return POINT{std::max(s.x - px, 0), s.y}; }},
        {"the thumb dragged", [](HeadlessBackend& b, HWND w) { b.Scroll(w, SB_HORZ, SB_THUMBTRACK, 900); },
         [](POINT s, int, int, int, int) { return POINT{900, s.y}; }},
        {"the bar to its end", [](HeadlessBackend& b, HWND w) { b.Scroll(w, SB_VERT, SB_BOTTOM); },
         [](POINT s, int, int, int, int my) { return POINT{s.x, my}; }},
        {"a notch of the wheel down", [](HeadlessBackend& b, HWND w) { b.Wheel(w, 300, 300, -WHEEL_DELTA); },
         [](POINT s, int, int, int, int) { return POINT{s.x, s.y + 96}; }},
        {"a notch up with Shift: across", [](HeadlessBackend& b, HWND w) { b.Wheel(w, 300, 300, WHEEL_DELTA, MK_SHIFT); },
         [](POINT s, int, int, int, int) { return POINT{s.x - 96, s.y}; }},
        {"the down arrow key", [](HeadlessBackend& b, HWND w) { b.KeyDown(w, VK_DOWN); },
         [](POINT s, int, int, int, int) { return POINT{s.x, s.y + 32}; }},
        {"the right arrow key", [](HeadlessBackend& b, HWND w) { b.KeyDown(w, VK_RIGHT); },
         [](POINT s, int, int, int, int) { return POINT{s.x + 32, s.y}; }},
        {"Page Down", [](HeadlessBackend& b, HWND w) { b.KeyDown(w, VK_NEXT); },
         [](POINT s, int, int py, int, int my) { return POINT{s.x, std::min(s.y + py, my)}; }},
        {"End", [](HeadlessBackend& b, HWND w) { b.KeyDown(w, VK_END); },
         [](POINT, int, int, int mx, int my) { return POINT{mx, my}; }},
        {"Home", [](HeadlessBackend& b, HWND w) { b.KeyDown(w, VK_HOME); },
         [](POINT, int, int, int, int) { return POINT{0, 0}; }},
        {"a middle-button drag moves the image with the pointer",
         [t](HeadlessBackend& b, HWND w) {
             // The pointer goes 50 left and 100 up, so the scroll position grows by 50 and 100 and
             // the image follows the pointer. The last move has no button down and must not scroll
             // any further.
             b.MiddleDown(w, 300, t + 300);
             b.MouseMove(w, 280, t + 250, MK_MBUTTON);
             b.MouseMove(w, 250, t + 200, MK_MBUTTON);
             b.MiddleUp(w, 250, t + 200);
             b.MouseMove(w, 0, t, 0);
         },
         [](POINT s, int, int, int, int) { return POINT{s.x + 50, s.y + 100}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same place, away from the top-left corner, so there is room to
        // move left and up as well.
        backend().Scroll(window_, SB_HORZ, SB_THUMBPOSITION, 500);
        backend().Scroll(window_, SB_VERT, SB_THUMBPOSITION, 400);
        Pump();
        ASSERT_EQ(App.ScrollX, 500);
        ASSERT_EQ(App.ScrollY, 400);
        SCROLLINFO across = Bar(SB_HORZ), down = Bar(SB_VERT);
        // The largest position is nMax - nPage + 1: a range of 0 to 1999 with a page of 800 ends
        // at 1200, where the last column stands at the canvas edge.
        POINT want = c.want(POINT{500, 400}, static_cast<int>(across.nPage), static_cast<int>(down.nPage),
                            across.nMax - static_cast<int>(across.nPage) + 1, down.nMax - static_cast<int>(down.nPage) + 1);
        backend().ClearRecords();
        c.input(backend(), window_);
        Pump();
        EXPECT_EQ(App.ScrollX, want.x);
        EXPECT_EQ(App.ScrollY, want.y);
        EXPECT_EQ(Bar(SB_HORZ).nPos, want.x);
        EXPECT_EQ(Bar(SB_VERT).nPos, want.y);
        // The image is at 100 %, so window pixel (5, 5) of the canvas shows the image point 5
        // beyond the scroll position, and its colour spells that out.
        EXPECT_EQ(PixelAt(window_, 5, t + 5), static_cast<COLORREF>((want.x + 5) | (want.y + 5) << 12)) << "the image moved with it";
    }
}

TEST_F(ViewTest, AtScrollOriginAFixedZoomThatBringsTheBarsDrawsAndRepaintsAsBefore) {
    const TestImage image = Distinct(640, 480);
    Open(image);
    RECT before{};
    GetClientRect(window_, &before);
    EXPECT_FALSE(Shown(WS_HSCROLL) || Shown(WS_VSCROLL)) << "the image fits";
    backend().ClearRecords();
    SendMessageA(window_, WM_COMMAND, ID_ZOOM_200, 0);
    // Counted before the messages are pumped: bringing in the bars must not ask for a second
    // repaint.
    ASSERT_EQ(backend().Repaints().size(), 1u);
    EXPECT_TRUE(backend().Repaints()[0].erase);
    Pump();
    EXPECT_TRUE(Shown(WS_HSCROLL) && Shown(WS_VSCROLL));
    const int t = App.ToolbarOffset;
    // At 200 % an image pixel covers a 2 x 2 block, and the odd coordinates hit its lower right
    // corner: (3, 5) is read at (7, 11).
    for (POINT p : {POINT{0, 0}, POINT{3, 5}, POINT{300, 200}})
        EXPECT_EQ(PixelAt(window_, 2 * p.x + 1, t + 2 * p.y + 1), image.At(p.x, p.y));
    SendMessageA(window_, WM_COMMAND, ID_ZOOM_100, 0);
    Pump();
    RECT after{};
    GetClientRect(window_, &after);
    EXPECT_FALSE(Shown(WS_HSCROLL) || Shown(WS_VSCROLL)) << "and go when it fits again";
    // The bars took their strip from the client area, which has to come back in full when they go.
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
}

TEST_F(ViewTest, TheZoomStepsGoThroughTheLevelsAndGrayTheirItemsAtTheEnds) {
    Open(Distinct(1200, 900));
    Keys('0', true);
    // At 50 % the image is 600 by 450 and fits; at 100 % it would need 1200 by 900.
    EXPECT_EQ(App.ZoomMode, 2) << "the largest level at which the whole image fits";
    EXPECT_TRUE(Grayed(ID_ZOOM_50));
    EXPECT_FALSE(Shown(WS_HSCROLL) || Shown(WS_VSCROLL));
    ToSmallest();
    EXPECT_EQ(App.ZoomMode, 3);
    EXPECT_TRUE(Grayed(ID_ZOOM_OUT));
    EXPECT_FALSE(Grayed(ID_ZOOM_IN));
    // The smallest level has no item of its own among the three fixed zooms, so none of them may
    // stay grayed.
    EXPECT_FALSE(Grayed(ID_ZOOM_50) || Grayed(ID_ZOOM_100) || Grayed(ID_ZOOM_200));
    for (const Level& level : kLevels) {
        SCOPED_TRACE(level.percent);
        EXPECT_EQ(App.ZoomMode, level.mode);
        EXPECT_EQ(Grayed(ID_ZOOM_100), level.mode == 0);
        std::string text = StatusTexts().back();
        EXPECT_EQ(text.substr(text.find("Zoom:")), std::string("Zoom:") + level.percent + "%");
        // The step comes after the checks, so the last round steps up from 800 %, where nothing
        // larger is left; the check after the loop shows that it stayed.
        Keys(VK_OEM_PLUS, true);
    }
    EXPECT_EQ(App.ZoomMode, 6) << "800 % is the last level";
    EXPECT_TRUE(Grayed(ID_ZOOM_IN));
    EXPECT_FALSE(Grayed(ID_ZOOM_OUT));
    // The minus of the number pad steps down just as the main keyboard's does.
    Keys(VK_SUBTRACT, true);
    EXPECT_EQ(App.ZoomMode, 5);
    SendMessageA(window_, WM_COMMAND, ID_ZOOM_FIT, 0);
    EXPECT_EQ(App.ZoomMode, 2);
}

TEST_F(ViewTest, TheZoomMenuKeepsItsThreeItemsFirstAndAddsTheStepsAfterThem) {
    HMENU zoom = GetSubMenu(GetMenu(window_), 4);
    // The separator stands in the list with id 0 and no text.
    const struct {
        UINT id;
        const char* text;
    } items[] = {{ID_ZOOM_50, "50%"},
                 {ID_ZOOM_100, "100%"},
                 {ID_ZOOM_200, "200%"},
                 {0, ""},
                 {ID_ZOOM_IN, "拡大(&I)\tCtrl + +"},
                 {ID_ZOOM_OUT, "縮小(&O)\tCtrl + -"},
                 {ID_ZOOM_FIT, "ウィンドウに合わせる(&F)\tCtrl + 0"}};
    ASSERT_EQ(GetMenuItemCount(zoom), static_cast<int>(std::size(items)));
    for (int i = 0; i < GetMenuItemCount(zoom); ++i) {
        char text[64] = {};
        // Looked up by position, because the order is what matters and the separator has no id to
        // ask for.
        GetMenuStringA(zoom, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        EXPECT_EQ(GetMenuItemID(zoom, i), items[i].id);
        EXPECT_STREQ(text, items[i].text);
    }
}

TEST_F(ViewTest, FitWithoutAnImageGoesTo100Percent) {
    // Zooms in first, so that the 100 % found afterwards must come from the fit and not from the
    // start state.
    SendMessageA(window_, WM_COMMAND, ID_ZOOM_IN, 0);
    EXPECT_EQ(App.ZoomMode, 1);
    SendMessageA(window_, WM_COMMAND, ID_ZOOM_FIT, 0);
    EXPECT_EQ(App.ZoomMode, 0);
    EXPECT_EQ(App.ScrollX, 0);
}

TEST_F(ViewTest, CtrlAndTheWheelZoomAboutThePointer) {
    Open(Distinct(1200, 900));
    const int t = App.ToolbarOffset;
    backend().Scroll(window_, SB_HORZ, SB_THUMBTRACK, 100);
    backend().Scroll(window_, SB_VERT, SB_THUMBTRACK, 50);
    Pump();
    // At 100 % with the view at (100, 50) the pointer is over image point (400, 250). At 200 %
    // that point lies at (800, 500), so scrolling to (500, 300) keeps it under the pointer.
    const POINT pointer{300, t + 200};
    const COLORREF under = PixelAt(window_, pointer.x, pointer.y);
    // One notch per level: 200, 400 and 800 %.
    for (INT mode : {1, 5, 6}) {
        backend().Wheel(window_, pointer.x, pointer.y, WHEEL_DELTA, MK_CONTROL);
        Pump();
        EXPECT_EQ(App.ZoomMode, mode);
        EXPECT_EQ(PixelAt(window_, pointer.x, pointer.y), under) << "zoom mode " << mode;
    }
    // A notch is a WHEEL_DELTA; smaller turns are added up until they make a whole one, and two
    // halves step down once.
    backend().Wheel(window_, pointer.x, pointer.y, -WHEEL_DELTA / 2, MK_CONTROL);
    Pump();
    EXPECT_EQ(App.ZoomMode, 6) << "half a notch waits for the other half";
    backend().Wheel(window_, pointer.x, pointer.y, -WHEEL_DELTA / 2, MK_CONTROL);
    Pump();
    EXPECT_EQ(App.ZoomMode, 5);
    EXPECT_EQ(PixelAt(window_, pointer.x, pointer.y), under);
}

TEST_F(ViewTest, ASelectionDragAtAnEdgeScrollsOnAndTheEndFollowsThePointer) {
    Open(Distinct(2000, 1500));
    const int t = App.ToolbarOffset;
    const RECT canvas = Canvas();
    backend().MouseDown(window_, 100, t + 100);
    // Outside the canvas on both sides, 30 columns and 10 rows past its right and bottom edges.
    backend().MouseMove(window_, canvas.right + 30, canvas.bottom + 10);
    Pump();
    EXPECT_EQ(App.ScrollX, 0) << "a move alone does not scroll";
    for (int tick = 1; tick <= 3; ++tick) {
        // Sent by hand, so the test does not wait for a real timer.
        SendMessageA(window_, WM_TIMER, 1, 0);
        Pump();
        // Each tick scrolls by the distance past the last visible pixel plus 8. The right edge is
        // already outside, so 30 beyond it is 31 past the last column: 39 a tick, then 78 and 117.
        // Downwards it is 11 + 8 = 19.
        EXPECT_EQ(App.ScrollX, tick * (30 + 1 + 8));
        EXPECT_EQ(App.ScrollY, tick * (10 + 1 + 8));
        // The pointer stands still; the end grows because the image moves on beneath it.
        EXPECT_EQ(App.EndX, canvas.right + 30 + App.ScrollX);
        EXPECT_EQ(App.EndY, canvas.bottom + 10 - t + App.ScrollY);
    }
    std::string text = StatusTexts().back();
    // The start is kept as an image point, so it still reads (100,100) although the view has moved
    // away from it.
    EXPECT_EQ(text.substr(0, text.find(" ")), "(100,100)->(" + std::to_string(App.EndX) + "," + std::to_string(App.EndY) + ")");
    backend().MouseUp(window_, canvas.right + 30, canvas.bottom + 10);
    Pump();
    INT scrolled = App.ScrollX;
    // The pointer is still outside, so only the release can be what stops this tick from
    // scrolling.
    SendMessageA(window_, WM_TIMER, 1, 0);
    Pump();
    EXPECT_EQ(App.ScrollX, scrolled) << "the release ends it";
}

}  // namespace
