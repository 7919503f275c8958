// Dragging the Selection with the mouse, its clamping and ordering, the zoom commands and the status line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "program/commands.h"
#include "tests/support/program.h"
#include "view/selection.h"
#include "view/status_line.h"

using namespace win32;

using namespace support;

namespace {

// Drives the window with mouse input, zoom commands and direct calls, then compares the four ends
// of the Selection held in App, given here as one comparable value, with the status texts and
// repaints the backend recorded. A press sets the start, a move with the left button sets the
// clamped end, and a release orders the two or falls back to the whole image. The fixture's
// helpers pump messages after their input, so App is up to date when a test looks. Records pile up
// until they are cleared, which decides what a count in a test includes. The tests of clamping and
// ordering set the image size by hand and need no file.
struct Selection {
    INT startX, startY, endX, endY;
    bool operator==(const Selection&) const = default;
};
// googletest finds this by argument-dependent lookup and prints both Selections when a comparison
// fails, instead of their raw bytes.
std::ostream& operator<<(std::ostream& out, const Selection& s) {
    return out << "(" << s.startX << "," << s.startY << ")->(" << s.endX << "," << s.endY << ")";
}
Selection Current() { return {App.StartX, App.StartY, App.EndX, App.EndY}; }
// Writes straight into App: no message is sent, nothing is clamped or ordered, and no repaint or
// status text follows.
void Select(const Selection& s) {
    App.StartX = s.startX;
    App.StartY = s.startY;
    App.EndX = s.endX;
    App.EndY = s.endY;
}

struct Zoom {
    WORD command;
    const char* name;
};
const Zoom k100{ID_ZOOM_100, "100 %"};
const Zoom k200{ID_ZOOM_200, "200 %"};
const Zoom k50{ID_ZOOM_50, "50 %"};

class SelectionTest : public ProgramTest {
protected:
    // The splash of the first paint belongs to the canvas; these tests drag over a quiet window.
    void SetUp() override {
        ProgramTest::SetUp();
        // Has to be set before StartWindow, since the flag must already stand when the first paint
        // comes.
        App.SplashShown = 1;
        window_ = StartWindow();
        PumpUntilIdle();
        // Drops what start-up recorded, so that a test counts just the repaints and texts of its
        // own input.
        backend().ClearRecords();
    }
    void Open(int width, int height) {
        WriteBmp24(PathInTemp("image.bmp"), SolidImage(width, height, 0x808080));
        OpenThroughDialog(window_, PathInTemp("image.bmp"));
        PumpUntilIdle();
        backend().ClearRecords();
    }
    // The command itself writes a status text and asks for a repaint, so the records are cleared
    // after it; a test of the zoom's own effects has to dispatch the command directly.
    void ZoomTo(const Zoom& zoom) {
        DispatchCommand(window_, zoom.command);
        PumpUntilIdle();
        backend().ClearRecords();
    }
    // Client positions below the toolbar, as the user points at them.
    void Press(int cx, int cy, WPARAM keys = MK_LBUTTON) {
        // The toolbar's height is added here and taken off again by the program, so at 100 % a
        // press at row 50 lands on image row 50.
        backend().MouseDown(window_, cx, cy + App.ToolbarOffset, keys);
        PumpUntilIdle();
    }
    void Move(int cx, int cy, WPARAM keys = MK_LBUTTON) {
        backend().MouseMove(window_, cx, cy + App.ToolbarOffset, keys);
        PumpUntilIdle();
    }
    void Release(int cx, int cy) {
        backend().MouseUp(window_, cx, cy + App.ToolbarOffset);
        PumpUntilIdle();
    }
    // Gives the erase flags in the order the repaints were asked for, and checks on the way that
    // they concern the main window.
    std::vector<BOOL> RepaintErases() {
        std::vector<BOOL> erases;
        for (const RepaintRecord& r : backend().Repaints()) {
            EXPECT_EQ(r.hwnd, window_);
            erases.push_back(r.erase);
        }
        return erases;
    }
    bool Grayed(WORD item) { return (GetMenuState(GetMenu(window_), item, MF_BYCOMMAND) & MF_GRAYED) != 0; }
    HWND window_ = nullptr;
};

TEST_F(SelectionTest, APressSetsTheStartAtTheImagePointUnderThePointerAndNothingElse) {
    Open(640, 480);
    struct Case {
        const char* name;
        Zoom zoom;
        int cx, cy;  // below the toolbar
        WPARAM keys;
        INT x, y;
    };
    // At 200 % the position is halved and the fraction dropped, so (101, 51) gives (50, 25); at 50
    // % it is doubled, so (10, 7) gives (20, 14). Positions left of or above the window must stay
    // negative and not turn into large unsigned words.
    const Case cases[] = {
        {"at 100 %", k100, 100, 50, MK_LBUTTON, 100, 50},
        {"at 200 %", k200, 101, 51, MK_LBUTTON, 50, 25},
        {"at 50 %", k50, 10, 7, MK_LBUTTON, 20, 14},
        {"with Shift, Ctrl and the right button held", k100, 100, 50, MK_LBUTTON | MK_SHIFT | MK_CONTROL | MK_RBUTTON, 100, 50},
        {"left of and above the window: signed", k100, -30, -40, MK_LBUTTON, -30, -40},
        {"left of the window at 50 %", k50, -30, 1, MK_LBUTTON, -60, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", zoom " + c.zoom.name);
        ZoomTo(c.zoom);
        // Four different values, so that an end touched by mistake or a swapped pair shows up.
        Select({1, 2, 3, 4});
        Press(c.cx, c.cy, c.keys);
        EXPECT_EQ(Current(), (Selection{c.x, c.y, 3, 4})) << "the end stays, nothing is clamped";
        EXPECT_EQ(RepaintErases(), std::vector<BOOL>{FALSE});
        EXPECT_TRUE(StatusTexts().empty());
        backend().ClearRecords();
    }
}

TEST_F(SelectionTest, TheToolbarHeightIsTakenOffBeforeTheZoomIsUndone) {
    const INT measured = App.ToolbarOffset;
    // Heights other than the measured one show that the offset is read from App at the call and
    // not fixed.
    for (INT offset : {measured, 1, 30}) {
        SCOPED_TRACE("toolbar height " + std::to_string(offset));
        App.ToolbarOffset = offset;
        struct Case {
            INT zoomMode;
            int cx, cy;
            INT x, y;
        };
        // With a height of 30 and mode 1, client row 81 gives (81 - 30) / 2 = 25; halving before
        // taking the height off would give 40 - 30 = 10.
        const Case cases[] = {
            {0, 100, offset + 50, 100, 50},
            {1, 101, offset + 51, 50, 25},
            {2, 10, offset + 7, 20, 14},
            {1, 7, offset - 1, 3, 0},  // the row just above the image: -1 / 2 is 0, not -1
            {0, 7, offset - 1, 7, -1},
            {2, 7, offset - 1, 14, -2},
        };
        for (const Case& c : cases) {
            if (c.cy < 0) continue;  // no such client row without a toolbar
            SCOPED_TRACE("zoom mode " + std::to_string(c.zoomMode) + ", client row " + std::to_string(c.cy));
            App.ZoomMode = c.zoomMode;
            // MAKELPARAM packs the column into the low word and the row into the high word, the
            // layout in which mouse messages carry a position.
            POINT p = ClientToImage(MAKELPARAM(static_cast<WORD>(c.cx), static_cast<WORD>(c.cy)));
            EXPECT_EQ(p.x, c.x);
            EXPECT_EQ(p.y, c.y);
        }
    }
}

TEST_F(SelectionTest, ADragShowsTheRawEndWhileMovingAndTheOrderedSelectionAfterRelease) {
    Open(640, 480);
    Press(10, 10);
    Move(3, 20);
    // The end lies left of the start and stays so during the drag, hence the width of 3 - 10 = -7
    // in the status text.
    EXPECT_EQ(Current(), (Selection{10, 10, 3, 20}));
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{"(10,10)->(3,20) Width:-7 Height:10 Zoom:100%"});
    Release(3, 20);
    // Only the columns were reversed, so 10 and 3 change places while rows 10 and 20 stay.
    EXPECT_EQ(Current(), (Selection{3, 10, 10, 20}));
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{"(10,10)->(3,20) Width:-7 Height:10 Zoom:100%",
                                                       "(3,10)->(10,20) Width:7 Height:10 Zoom:100%"}));
    // One repaint each for the press, the move and the release; the release alone erases the
    // background.
    EXPECT_EQ(RepaintErases(), (std::vector<BOOL>{FALSE, FALSE, TRUE}));
}

TEST_F(SelectionTest, TheReleaseOrdersTheSelectionOrSelectsTheWholeImage) {
    struct Case {
        const char* name;
        Zoom zoom;
        int pressX, pressY;                   // client, below the toolbar
        std::vector<std::pair<int, int>> moves;  // the release comes at the last point, or at the press
        Selection selection;
        const char* status;
    };
    // A moved end stops at the last pixel, so dragging to (700, 500) ends at (639, 479) and the
    // width is 639 - 600 = 39. A Selection without width or height becomes the whole image, and
    // that one reaches 640 and 480, one past the last pixel. At 200 % column -1 becomes 0, because
    // -1 / 2 drops its fraction.
    const Case cases[] = {
        {"a click without a drag", k100, 5, 5, {}, {0, 0, 640, 480}, "(0,0)->(640,480) Width:640 Height:480 Zoom:100%"},
        {"a drag within one column", k100, 5, 2, {{5, 9}}, {0, 0, 640, 480},
         "(0,0)->(640,480) Width:640 Height:480 Zoom:100%"},
        {"a drag within one row", k100, 2, 6, {{8, 6}}, {0, 0, 640, 480},
         "(0,0)->(640,480) Width:640 Height:480 Zoom:100%"},
        {"a drag down and to the right", k100, 3, 7, {{5, 8}, {7, 9}}, {3, 7, 7, 9},
         "(3,7)->(7,9) Width:4 Height:2 Zoom:100%"},
        {"a drag up and to the left", k100, 7, 9, {{3, 7}}, {3, 7, 7, 9}, "(3,7)->(7,9) Width:4 Height:2 Zoom:100%"},
        {"a drag beyond the right and bottom edges", k100, 600, 400, {{700, 500}}, {600, 400, 639, 479},
         "(600,400)->(639,479) Width:39 Height:79 Zoom:100%"},
        {"a drag at 200 %", k200, 20, 20, {{61, 41}}, {10, 10, 30, 20}, "(10,10)->(30,20) Width:20 Height:10 Zoom:200%"},
        {"a drag at 50 %", k50, 300, 200, {{400, 300}}, {600, 400, 639, 479},
         "(600,400)->(639,479) Width:39 Height:79 Zoom:50%"},
        {"a drag out of the window past its left and top edges", k100, 100, 80, {{50, 40}, {-20, -90}},
         {0, 0, 100, 80}, "(0,0)->(100,80) Width:100 Height:80 Zoom:100%"},
        {"past the left edge only, at 200 %", k200, 100, 80, {{-1, 120}}, {0, 40, 50, 60},
         "(0,40)->(50,60) Width:50 Height:20 Zoom:200%"},
    };
    Open(640, 480);
    EXPECT_TRUE(StatusTexts().empty()) << "opening a file writes no Selection text";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoomTo(c.zoom);
        Press(c.pressX, c.pressY);
        for (auto [x, y] : c.moves) Move(x, y);
        // The release happens where the pointer already is, so it adds no new point to the drag.
        auto [releaseX, releaseY] = c.moves.empty() ? std::pair{c.pressX, c.pressY} : c.moves.back();
        Release(releaseX, releaseY);
        EXPECT_EQ(Current(), c.selection);
        ASSERT_FALSE(StatusTexts().empty());
        EXPECT_EQ(StatusTexts().back(), c.status);
        // Each move writes one text and the release one more; the press writes none.
        EXPECT_EQ(StatusTexts().size(), c.moves.size() + 1);
        ASSERT_FALSE(backend().Repaints().empty());
        EXPECT_TRUE(backend().Repaints().back().erase);
        backend().ClearRecords();
    }
}

TEST_F(SelectionTest, OnlyAMoveWithExactlyTheLeftButtonMovesTheEnd) {
    Open(640, 480);
    struct Case {
        const char* name;
        WPARAM keys;
        bool moves;
    };
    const Case cases[] = {
        {"left button and Shift", MK_LBUTTON | MK_SHIFT, false},
        {"left button and Ctrl", MK_LBUTTON | MK_CONTROL, false},
        {"left and right buttons", MK_LBUTTON | MK_RBUTTON, false},
        {"left and middle buttons", MK_LBUTTON | MK_MBUTTON, false},
        {"the right button alone", MK_RBUTTON, false},
        {"no button", 0, false},
        {"the left button alone", MK_LBUTTON, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole image stands before each case, so an end that did not move reads 640, 480. No
        // release comes between the cases; the next press simply sets the start again.
        Select({0, 0, 640, 480});
        Press(10, 10);
        // Removes the repaint of the press, so the counts below belong to the move alone.
        backend().ClearRecords();
        Move(3, 20, c.keys);
        EXPECT_EQ(Current(), (c.moves ? Selection{10, 10, 3, 20} : Selection{10, 10, 640, 480}));
        EXPECT_EQ(StatusTexts().size(), c.moves ? 1u : 0u);
        EXPECT_EQ(backend().Repaints().size(), c.moves ? 1u : 0u);
    }
}

TEST_F(SelectionTest, APressBeyondTheImageStaysUnclampedUntilTheFirstMove) {
    Open(100, 50);
    Press(150, 10);
    EXPECT_EQ(App.StartX, 150);
    Move(20, 60);
    // The first move clamps both ends, the start from 150 to 99 and row 60 to 49. The columns stay
    // reversed, since ordering waits for the release.
    EXPECT_EQ(Current(), (Selection{99, 10, 20, 49}));
}

TEST_F(SelectionTest, WithoutAnImageTheMouseSelectsNothing) {
    Press(30, 30);
    // The start is taken as it comes, even with an image size of 0 by 0; the first move then
    // clamps both ends to 0.
    EXPECT_EQ(Current(), (Selection{30, 30, 0, 0}));
    Move(40, 45);
    EXPECT_EQ(Current(), (Selection{0, 0, 0, 0}));
    Release(40, 45);
    EXPECT_EQ(Current(), (Selection{0, 0, 0, 0}));
    EXPECT_EQ(StatusTexts().back(), "(0,0)->(0,0) Width:0 Height:0 Zoom:100%");
}

TEST_F(SelectionTest, ClampingBoundsTheUpperEndsFirstAndOrdersOnlyWhenAskedWithOne) {
    struct Case {
        const char* name;
        INT width, height;
        Selection before;
        INT validate;
        Selection after;
    };
    // The upper bound is applied before the lower one. With a width of 0 the upper bound is -1, so
    // 5 becomes -1 and is then lifted to 0; the other way round it would stay -1. In the one-row
    // image rows 4 and -2 both clamp to 0, which leaves no height, so ordering gives the whole
    // image.
    const Case cases[] = {
        {"inside stays", 10, 8, {2, 3, 5, 6}, 0, {2, 3, 5, 6}},
        {"beyond each edge", 10, 8, {12, -3, -5, 9}, 0, {9, 0, 0, 7}},
        {"the first row and column beyond the image", 10, 8, {10, 8, 10, 8}, 0, {9, 7, 9, 7}},
        {"beyond each edge, then ordered", 10, 8, {12, -3, -5, 9}, 1, {0, 0, 9, 7}},
        {"any other validate value only clamps", 10, 8, {12, -3, -5, 9}, 2, {9, 0, 0, 7}},
        {"an empty image gives 0, not -1", 0, 0, {5, 5, -3, 7}, 0, {0, 0, 0, 0}},
        {"an empty image, ordered", 0, 0, {5, 5, -3, 7}, 1, {0, 0, 0, 0}},
        {"a one-row image", 10, 1, {3, 4, 7, -2}, 1, {0, 0, 10, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App.ImageWidth = c.width;
        App.ImageHeight = c.height;
        Select(c.before);
        ClampSelection(c.validate);
        EXPECT_EQ(Current(), c.after);
    }
}

TEST_F(SelectionTest, OrderingSwapsReversedEndsAndGivesTheWholeImageWithoutArea) {
    struct Case {
        const char* name;
        Selection before;
        Selection after;
    };
    // Columns and rows are swapped independently: {10, 10, 3, 20} changes its columns only. If
    // either pair is equal there is no area and the whole image is taken. Ordering does not clamp,
    // so -5 survives here.
    const Case cases[] = {
        {"ordered stays", {3, 7, 7, 9}, {3, 7, 7, 9}},
        {"reversed columns", {10, 10, 3, 20}, {3, 10, 10, 20}},
        {"reversed both", {7, 9, 3, 7}, {3, 7, 7, 9}},
        {"one column", {5, 2, 5, 9}, {0, 0, 640, 480}},
        {"one row", {2, 6, 8, 6}, {0, 0, 640, 480}},
        {"one point", {4, 4, 4, 4}, {0, 0, 640, 480}},
        {"outside the image, not clamped", {700, 900, -5, -5}, {-5, -5, 700, 900}},
    };
    App.ImageWidth = 640;
    App.ImageHeight = 480;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.before);
        OrderSelection();
        EXPECT_EQ(Current(), c.after);
    }
}

TEST_F(SelectionTest, EachZoomGraysItsItemWritesTheStatusLineAndKeepsTheSelection) {
    for (WORD item : {ID_ZOOM_50, ID_ZOOM_100, ID_ZOOM_200})
        EXPECT_FALSE(Grayed(item)) << "no item is grayed before the first zoom command";
    Open(640, 480);
    Select({3, 10, 10, 20});
    struct Case {
        Zoom zoom;
        INT mode;
        const char* status;
    };
    // The first row repeats the zoom that is already set: the command still grays its item, writes
    // the text and repaints.
    const Case cases[] = {
        {k100, 0, "(3,10)->(10,20) Width:7 Height:10 Zoom:100%"},  // already the zoom at start
        {k200, 1, "(3,10)->(10,20) Width:7 Height:10 Zoom:200%"},
        {k50, 2, "(3,10)->(10,20) Width:7 Height:10 Zoom:50%"},
        {k100, 0, "(3,10)->(10,20) Width:7 Height:10 Zoom:100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom.name);
        DispatchCommand(window_, c.zoom.command);
        EXPECT_EQ(App.ZoomMode, c.mode);
        // Just the chosen item is grayed, so choosing another zoom must also enable the one grayed
        // before.
        for (WORD item : {ID_ZOOM_50, ID_ZOOM_100, ID_ZOOM_200}) EXPECT_EQ(Grayed(item), item == c.zoom.command) << item;
        EXPECT_EQ(StatusTexts(), std::vector<std::string>{c.status});
        // The scale of the whole picture changes, and the one repaint asked for erases the
        // background as well.
        EXPECT_EQ(RepaintErases(), std::vector<BOOL>{TRUE});
        EXPECT_EQ(Current(), (Selection{3, 10, 10, 20}));
        backend().ClearRecords();
    }
}

}  // namespace
