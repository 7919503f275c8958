// The canvas: checker, image at each zoom, marquee, splash, and what a tick hands to the desktop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "program/commands.h"
#include "resources/resource_ids.h"
#include "tests/support/core_inspection.h"
#include "tests/support/png_file.h"
#include "tests/support/program.h"
#include "view/canvas.h"

using namespace win32;
using namespace support;

namespace {

// COLORREF holds blue, green and red from high byte to low. These four have equal channels, so the
// byte order does not matter here, and all four differ, so a dash, a checker cell and the image
// cannot be mistaken for one another.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGrey = 0xC0C0C0;
constexpr COLORREF kImage = 0x808080;

// The colour of window pixel (x, y) on the checker, whose rows start below the toolbar.
COLORREF CheckerAt(int x, int y) { return (x % 32 < 16) == ((y - App.ToolbarOffset) % 32 < 16) ? kWhite : kGrey; }

// The dash rule along one axis: four black, then four white. C++ keeps the sign in %, so a
// negative sum gives a remainder below 4 and is black: p = 0 with phase -3 gives -3. With phase 5,
// p = 0 to 2 are white and p = 3 starts a black run.
COLORREF Dash(int p) { return (p + App.MarqueePhase) % 8 < 4 ? kBlack : kWhite; }

// A copy of the client area, row after row. Equality compares the sizes as well as the pixels.
struct Frame {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;  // rows
    // Unchecked: x and y must lie inside the frame. The cast comes before the product so that the
    // index is computed as size_t.
    COLORREF& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const Frame&) const = default;
};

// The outline's edge lines in window pixels, with x0 <= x1 and y0 <= y1. Each edge runs from its
// lower end up to but not including its upper end, so pixel (x1, y1) belongs to none of them.
struct Corners {
    int x0, x1, y0, y1;
};

// Selection corners in image pixels, in the order the App fields take them. The start may lie
// right of or below the end.
struct Sel {
    INT startX, startY, endX, endY;
};

// Tests set the App fields directly, let the program paint, then compare the client surface with
// pixels computed here. Start must come before any helper that uses window_, which is null until
// then.
class CanvasTest : public QuietProgramTest {
protected:
    // Kept out of SetUp because some tests make another window or let RunProgram create the main
    // one.
    void Start() {
        window_ = StartWindow();
        PumpUntilIdle();
    }
    // Loads through the program's own open dialog, so the image arrives by the same route as a
    // user's file. A second call in one test overwrites the same temporary file.
    void Open(const TestImage& image) {
        WriteBmp24(PathInTemp("image.bmp"), image);
        OpenThroughDialog(window_, PathInTemp("image.bmp"));
        PumpUntilIdle();
    }
    // Only stores the corners. Nothing is invalidated, so the outline on screen stays as it was
    // until a Repaint or a tick.
    void Select(const Sel& s) {
        App.StartX = s.startX;
        App.StartY = s.startY;
        App.EndX = s.endX;
        App.EndY = s.endY;
    }
    // A Selection whose outline has no pixel: both corners one point, far from the image.
    void SelectNothing() { Select({5000, 5000, 5000, 5000}); }
    // A null part invalidates the whole client area. InvalidateRect only marks the area; the
    // painting happens while the messages are pumped, so the surface is current on return.
    void Repaint(const RECT* part = nullptr, BOOL erase = TRUE) {
        InvalidateRect(window_, part, erase);
        PumpUntilIdle();
    }
    // Copies the pixels, so a frame taken before a change can still be compared after later
    // paints.
    Frame Shown() {
        Frame f;
        const core::Bitmap* surface = core::user::ClientSurface(window_);
        f.width = surface->width;
        f.height = surface->height;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) f.pixels.push_back(surface->At(x, y));
        return f;
    }
    // The frame with no outline, then the outline's pixels drawn over it as the rule gives them.
    Frame WithOutline(const Sel& s, const Corners& c) {
        // The base comes from a real paint at the current zoom, so a comparison with the result
        // tests the outline alone. Set zoom and phase before calling.
        SelectNothing();
        Repaint();
        Frame f = Shown();
        // Rows first, then columns: both loops write (x0, y0), and the column's colour must win
        // there. When x0 equals x1 the row loop is empty and both column writes hit the same
        // pixels.
        for (int x = c.x0; x < c.x1; ++x) {
            f.At(x, c.y0) = Dash(x);
            f.At(x, c.y1) = Dash(x);
        }
        for (int y = c.y0; y < c.y1; ++y) {
            f.At(c.x0, y) = Dash(y);
            f.At(c.x1, y) = Dash(y);
        }
        // Restores the fields but does not paint. The window still shows no outline, so the caller
        // must Repaint before taking the frame to compare.
        Select(s);
        return f;
    }
    // Both frames must have the same size, since a's dimensions drive the walk. Rows are scanned
    // from the top, so the topmost difference is reported, and the leftmost one in that row.
    static std::string FirstDifference(const Frame& a, const Frame& b) {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.pixels[static_cast<std::size_t>(y) * a.width + x] != b.pixels[static_cast<std::size_t>(y) * b.width + x])
                    return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return "none";
    }
    HWND window_ = nullptr;
};

// A picture with detail in every pixel, so a misplaced or mis-scaled copy shows.
TestImage Pattern(int width, int height) {
    TestImage image{width, height, {}};
    // Red follows x, green follows y and blue mixes both; pixel (2, 1) is 0x57354A. The factors 37
    // and 53 are odd, so red does not repeat within 256 columns nor green within 256 rows.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(static_cast<COLORREF>(((x * 37) & 0xFF) | ((y * 53) & 0xFF) << 8 | ((x ^ y) * 29 & 0xFF) << 16));
    return image;
}

TEST_F(CanvasTest, TheDashesAlongAnEdgeFollowTheSignedRemainderOfPositionAndPhase) {
    Start();
    App.CheckBackground = 0;
    Open(SolidImage(16, 8, kImage));
    // Selection (0, 0) to (7, 0) at 100 %: one row from x = 0 to 6; pixel 7 keeps the image.
    struct Case {
        const char* name;
        INT phase;
        // One letter for each of x = 0 to 7. In phase 1, x = 3 sums to 4 and is the first white;
        // in phase -2 the sum reaches 4 only at x = 6.
        const char* row;  // B black, W white, . the image's own pixel
    } cases[] = {
        {"phase 0", 0, "BBBBWWW."},
        {"phase 1", 1, "BBBWWWW."},
        {"phase 4", 4, "WWWWBBB."},
        {"a negative sum: -3 % 8 is -3, black", -3, "BBBBBBB."},
        {"sums from -2 to 4", -2, "BBBBBBW."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App.MarqueePhase = c.phase;
        Select({0, 0, 7, 0});
        Repaint();
        const int t = App.ToolbarOffset;
        for (int x = 0; x < 8; ++x) {
            COLORREF want = c.row[x] == 'B' ? kBlack : c.row[x] == 'W' ? kWhite : kImage;
            EXPECT_EQ(PixelAt(window_, x, t), want) << "x = " << x;
            EXPECT_EQ(PixelAt(window_, x, t + 1), kImage) << "no column is drawn, x = " << x;
        }
    }
}

TEST_F(CanvasTest, TheOutlineRunsAlongTheSelectionAtEveryZoomAndLeavesItsLastCorner) {
    Start();
    App.CheckBackground = 0;
    Open(SolidImage(20, 12, kImage));
    // Enlarging maps the lower corner to the first pixel of its block and the upper to the last:
    // at 200 %, 1 gives 2 and 2 gives 2 * 2 + 1 = 5; at 400 %, 2 gives 2 * 4 + 3 = 11. Reducing
    // divides and truncates: at 12.5 %, 19 / 8 = 2 and 11 / 8 = 1. Swapped corners are ordered
    // before this, so they give the same outline.
    struct Case {
        const char* name;
        INT zoom;
        Sel selection;
        Corners corners;  // rows without the toolbar's height
    } cases[] = {
        {"100 %", 0, {2, 3, 9, 7}, {2, 9, 3, 7}},
        {"200 %: the outer pixels of the selected blocks", 1, {1, 1, 2, 2}, {2, 5, 2, 5}},
        {"50 %: halved, toward zero", 2, {3, 3, 8, 8}, {1, 4, 1, 4}},
        {"50 % with the corners swapped", 2, {8, 8, 3, 3}, {1, 4, 1, 4}},
        {"200 % with the corners swapped", 1, {2, 2, 1, 1}, {2, 5, 2, 5}},
        {"the whole image: right and bottom edges one pixel outside it", 0, {0, 0, 20, 12}, {0, 20, 0, 12}},
        {"the whole image at 200 %", 1, {0, 0, 20, 12}, {0, 41, 0, 25}},
        {"one column: no row is drawn twice, the column is", 0, {4, 2, 4, 9}, {4, 4, 2, 9}},
        {"400 %: the outer pixels of the selected 4 x 4 blocks", 5, {1, 1, 2, 2}, {4, 11, 4, 11}},
        {"12.5 %: eighths, toward zero", 3, {8, 8, 19, 11}, {1, 2, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Phase 5 is no multiple of 4, so the dash boundaries fall at other positions than in
        // phase 0 and a phase that is ignored shows up.
        for (INT phase : {0, 5}) {
            App.ZoomMode = c.zoom;
            App.MarqueePhase = phase;
            const int t = App.ToolbarOffset;
            // The toolbar's height is added before Dash sees y, so the dashes on the columns count
            // from the top of the window, not from the top of the image.
            Frame want = WithOutline(c.selection, {c.corners.x0, c.corners.x1, c.corners.y0 + t, c.corners.y1 + t});
            Repaint();
            Frame shown = Shown();
            EXPECT_TRUE(shown == want) << "phase " << phase << ": " << FirstDifference(shown, want);
        }
    }
}

TEST_F(CanvasTest, BeforeAnImageNothingButTheBackgroundIsDrawn) {
    Start();
    App.CheckBackground = 0;
    // At 100 % and at 50 % both corners fall on the same point, so each edge has length zero and
    // no pixel is drawn.
    Select({0, 0, 0, 0});
    // At 200 % the same Selection has corners (0, 0) and (1, 1), and three pixels are drawn.
    for (INT zoom : {0, 2}) {
        SCOPED_TRACE(zoom);
        App.ZoomMode = zoom;
        Repaint();
        Frame shown = Shown();
        Frame white = shown;
        std::fill(white.pixels.begin(), white.pixels.end(), kWhite);
        EXPECT_TRUE(shown == white) << FirstDifference(shown, white);
    }
}

// Only the value 1 turns the checker on; 2 stands for any other non-zero value. The whole client
// area is compared, which includes cells cut off by the right and bottom edges.
TEST_F(CanvasTest, TheCheckerStartsBelowTheToolbarAndReachesPastTheRightAndBottomEdges) {
    Start();
    struct Case {
        INT check;
        bool drawn;
    } cases[] = {{1, true}, {2, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        App.CheckBackground = c.check;
        Repaint();
        Frame shown = Shown();
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                // Rows above the toolbar offset are expected white even with the checker on. The
                // first cell below it is white, and the one starting at x = 16 is grey.
                COLORREF want = c.drawn && y >= App.ToolbarOffset ? CheckerAt(x, y) : kWhite;
                if (shown.At(x, y) != want) {
                    ADD_FAILURE() << "at (" << x << ", " << y << ") of " << shown.width << " x " << shown.height;
                    // Stops at the first wrong pixel, as one misplaced tile would otherwise report
                    // thousands.
                    return;
                }
            }
    }
}

TEST_F(CanvasTest, TheImageCoversTheCheckerOnlyWhereItIsShown) {
    Start();
    const TestImage image = Pattern(8, 6);
    Open(image);
    SelectNothing();
    struct Case {
        INT zoom;
        int shownWidth, shownHeight;
        COLORREF (*pixel)(const TestImage&, int x, int y);  // window pixel (x, y below the toolbar)
    } cases[] = {
        {0, 8, 6, [](const TestImage& i, int x, int y) { return i.At(x, y); }},
        {1, 16, 12, [](const TestImage& i, int x, int y) { return i.At(x / 2, y / 2); }},
        {2, 4, 3,
         [](const TestImage& i, int x, int y) {
             // Each channel the mean of its 2 x 2 block, rounded to nearest.
             COLORREF mean = 0;
             // Channels are averaged apart so that no carry runs from one into the next. Starting
             // the sum at 2 makes the division by 4 round to nearest, halves up: 1, 1, 0, 0 gives
             // (2 + 2) / 4 = 1.
             for (int shift : {0, 8, 16}) {
                 COLORREF sum = 2;
                 for (int k = 0; k < 4; ++k) sum += i.At(2 * x + k % 2, 2 * y + k / 2) >> shift & 0xFF;
                 mean |= sum / 4 << shift;
             }
             return mean;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        App.ZoomMode = c.zoom;
        Repaint();
        const int t = App.ToolbarOffset;
        // The 20 x 20 area is larger than the biggest shown size, 16 x 12, so each zoom is checked
        // inside the image and on the checker beyond it.
        for (int y = t; y < t + 20; ++y)
            for (int x = 0; x < 20; ++x) {
                bool inside = x < c.shownWidth && y - t < c.shownHeight;
                EXPECT_EQ(PixelAt(window_, x, y), inside ? c.pixel(image, x, y - t) : CheckerAt(x, y))
                    << "at (" << x << ", " << y << ")";
            }
    }
}

// Halving truncates: 5 / 2 = 2 columns and 3 / 2 = 1 row. The odd last column and row get no pixel
// of their own, and the checker shows there.
TEST_F(CanvasTest, AtHalfSizeAnImageFivePixelsWideIsShownTwoPixelsWide) {
    Start();
    Open(SolidImage(5, 3, 0x3366CC));
    SelectNothing();
    App.ZoomMode = 2;
    Repaint();
    const int t = App.ToolbarOffset;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(window_, x, t), x < 2 ? 0x3366CCu : CheckerAt(x, t)) << x;
    EXPECT_EQ(PixelAt(window_, 0, t + 1), CheckerAt(0, t + 1)) << "3 rows are shown as 1";
}

TEST_F(CanvasTest, APartRepaintedAfterBeingCoveredShowsWhatAFullRepaintShows) {
    Start();
    Open(Pattern(97, 61));
    Select({10, 7, 40, 30});
    App.MarqueePhase = 3;
    // Given relative to the toolbar's lower edge. At 200 % the image is 194 x 122, so the second
    // part straddles its lower right corner and the fourth its right edge. The third is a strip
    // two pixels wide from an odd x, and the last a single pixel.
    const RECT parts[] = {{0, 0, 50, 40}, {150, 90, 230, 140}, {33, 17, 35, 200}, {190, 0, 400, 5}, {1, 1, 2, 2}};
    for (INT zoom : {1, 0, 2}) {
        App.ZoomMode = zoom;
        Repaint();
        const Frame full = Shown();
        for (const RECT& part : parts) {
            SCOPED_TRACE("zoom " + std::to_string(zoom) + ", part at " + std::to_string(part.left) + "," +
                         std::to_string(part.top));
            RECT shifted{part.left, part.top + App.ToolbarOffset, part.right, part.bottom + App.ToolbarOffset};
            HDC cover = GetDC(window_);
            // Black drawn straight onto the window stays wherever the partial paint misses a
            // pixel. Drawing through GetDC invalidates nothing, so the Repaint below has to name
            // the area.
            FillRect(cover, &shifted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            ReleaseDC(window_, cover);
            Repaint(&shifted, TRUE);
            Frame shown = Shown();
            EXPECT_TRUE(shown == full) << FirstDifference(shown, full);
        }
    }
}

TEST_F(CanvasTest, AnEditedImageIsShownAtEveryZoomOnTheNextPaint) {
    Start();
    Open(Pattern(64, 48));
    SelectNothing();
    for (INT zoom : {1, 2, 0}) {
        SCOPED_TRACE(zoom);
        App.ZoomMode = zoom;
        Repaint();
        Frame before = Shown();
        // An operation's writes go through the inline pixel calls; the next paint must show them.
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 48; ++y) SetPixel(App.WorkSurface, x, y, 0x0000FF);
        // Writing to the work surface does not invalidate the window, so the paint is asked for
        // here, without erase.
        Repaint(nullptr, FALSE);
        EXPECT_EQ(PixelAt(window_, 1, App.ToolbarOffset + 1), 0x0000FFu);
        EXPECT_FALSE(Shown() == before);
        // The loop above turned the whole image red. Reloading brings the pattern back, so that
        // the next zoom starts from a picture that can visibly change.
        Open(Pattern(64, 48));
        SelectNothing();
    }
}

// Whatever was kept from earlier paints, a tick after any change to the image or the view shows
// what a paint that keeps nothing shows.
TEST_F(CanvasTest, ATickAfterAChangeShowsWhatAFreshPaintShowsAtEveryZoom) {
    // The lambdas read window_ when they are called, not when the table is built, so the table may
    // stand before Start.
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"one SetPixel", [] { SetPixel(App.WorkSurface, 70, 40, 0x0000FF); }},
        {"a blit into it", [] { BitBlt(App.WorkSurface, 20, 10, 30, 20, App.WorkSurface, 0, 0, SRCCOPY); }},
        {"FillRect", [] {
             RECT r{90, 5, 131, 77};
             FillRect(App.WorkSurface, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         }},
        {"an operation", [this] {
             SendMessageA(window_, WM_COMMAND, ID_IMAGE_INVERT, 0);
             PumpUntilIdle();
         }},
        {"a new selection", [this] { Select({30, 20, 60, 50}); }},
        {"the checker turned on again", [this] {
             // Paints and ticks once without the checker, so that what is kept comes from a plain
             // background when the checker returns.
             App.CheckBackground = 0;
             Repaint();
             CanvasTimerTick(window_), PumpUntilIdle();
             App.CheckBackground = 1;
         }},
        {"a resize", [this] {
             RECT outer;
             GetWindowRect(window_, &outer);
             // Narrower by 37 and taller by 23, so one edge moves in and the other out.
             MoveWindow(window_, 0, 0, outer.right - outer.left - 37, outer.bottom - outer.top + 23, TRUE);
             PumpUntilIdle();
         }},
    };
    Start();
    Open(Pattern(141, 83));
    Select({9, 5, 120, 70});
    // Changes pile up: the image stays edited and the window goes on changing size. That does no
    // harm, because each round compares two paints of the same state.
    for (INT zoom : {0, 1, 2})
        for (const auto& c : changes) {
            SCOPED_TRACE("zoom " + std::to_string(zoom) + " after " + c.name);
            App.ZoomMode = zoom;
            Repaint();
            for (int i = 0; i < 2; ++i) CanvasTimerTick(window_), PumpUntilIdle();  // seen, then kept
            // A change may leave the window without a repaint of its own, as SetPixel on the work
            // surface does. The tick that follows has to bring it to the screen.
            c.change();
            CanvasTimerTick(window_);
            PumpUntilIdle();
            const Frame ticked = Shown();
            // No tick runs between the two frames, so the phase is the same and a difference can
            // only come from what was kept.
            core::gdi::ForgetKeptBlocks();
            Repaint();
            const Frame fresh = Shown();
            EXPECT_TRUE(ticked == fresh) << FirstDifference(ticked, fresh);
        }
}

TEST_F(CanvasTest, ATickMovesTheDashesOnePixelAndRepaintsWithoutErase) {
    Start();
    Open(SolidImage(16, 8, kImage));
    Select({0, 0, 7, 0});
    App.MarqueePhase = 0;
    Repaint();
    // Drops the record of the setup paint, so that the tick's repaint is the only one counted.
    backend().ClearRecords();
    CanvasTimerTick(window_);
    EXPECT_EQ(App.MarqueePhase, 1);
    ASSERT_EQ(backend().Repaints().size(), 1u);
    EXPECT_EQ(backend().Repaints()[0].erase, FALSE);
    PumpUntilIdle();
    // With phase 1, x = 2 sums to 3 and stays black, while x = 3 sums to 4 and turns from black to
    // white.
    EXPECT_EQ(PixelAt(window_, 2, App.ToolbarOffset), kBlack);
    EXPECT_EQ(PixelAt(window_, 3, App.ToolbarOffset), kWhite) << "the pattern moved one pixel to the left";
}

// The desktop is handed only what a tick changed: the marquee's edges, not the window.
TEST_F(CanvasTest, ATickHandsTheDesktopOnlyThePixelsTheMarqueeMoved) {
    Start();
    Open(Pattern(300, 200));
    for (INT zoom : {0, 1, 2}) {
        SCOPED_TRACE(zoom);
        App.ZoomMode = zoom;
        Select({0, 0, 300, 200});
        Repaint();
        Frame before = Shown();
        backend().ClearRecords();
        CanvasTimerTick(window_);
        PumpUntilIdle();
        Frame after = Shown();
        ASSERT_EQ(backend().Presents().size(), 1u);
        const std::vector<RECT>& changed = backend().Presents()[0].changed;
        long area = 0;
        for (const RECT& r : changed) area += static_cast<long>(r.right - r.left) * (r.bottom - r.top);
        // The outline's perimeter is at most about 2 * (width + height), so the limit allows two
        // pixels of thickness along it. In a 400 x 300 client that is 2800 pixels out of 120000.
        // Overlapping rectangles count twice.
        EXPECT_LE(area, 4L * (after.width + after.height)) << changed.size() << " rectangles";
        for (int y = 0; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x) {
                if (after.At(x, y) == before.At(x, y)) continue;
                bool covered = false;
                // The other half of the check: the area must be small, yet hold each pixel that
                // differs, or the desktop would keep showing an old dash.
                for (const RECT& r : changed) covered |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                ASSERT_TRUE(covered) << "changed pixel (" << x << ", " << y << ") was not handed over";
            }
    }
    backend().ClearRecords();
    Repaint(nullptr, FALSE);
    EXPECT_TRUE(backend().Presents().empty()) << "a paint that changes nothing hands nothing over";
}

TEST_F(CanvasTest, AWindowWithoutTheTileGetsNoCheckerAndNoFault) {
    HWND plain = CreateLoggedWindow();
    PumpUntilIdle();
    HDC dc = GetDC(plain);
    DrawCheckerBackground(dc, plain, IDB_CHECKER);
    ReleaseDC(plain, dc);
    EXPECT_EQ(PixelAt(plain, 0, 0), kWhite);
    EXPECT_EQ(PixelAt(plain, 20, 5), kWhite);
}

// The splash: shown by the first paint only, with the window alive behind it.
class SplashTest : public CanvasTest {
protected:
    // The flag is cleared after the base set-up so that zero is what the first paint finds.
    void SetUp() override {
        CanvasTest::SetUp();
        App.SplashShown = 0;
    }
    // Counts the boxes opened so far, closed ones included, so the number does not drop when a box
    // is dismissed.
    std::size_t AboutBoxes() {
        std::size_t n = 0;
        for (const auto& d : backend().Dialogs()) n += d.templateId == IDD_ABOUT;
        return n;
    }
    // Searches from the newest record, so a second About box is found before the first. Null if
    // none was opened.
    HWND OpenAbout() {
        for (auto it = backend().Dialogs().rbegin(); it != backend().Dialogs().rend(); ++it)
            if (it->templateId == IDD_ABOUT) return it->dialog;
        return nullptr;
    }
};

TEST_F(SplashTest, TheFirstPaintShowsTheAboutBoxOnceWhilePaintsTicksAndMenusGoOn) {
    INT phaseAtSplash = -1;
    // This handler presses no button, so the box stays open while the steps below run.
    backend().OnDialog(IDD_ABOUT, [&](HWND) {
        EXPECT_EQ(App.SplashShown, 1) << "set before the box shows";
        phaseAtSplash = App.MarqueePhase;
    });
    // The steps are only queued here and run in order once RunProgram starts. These two ticks
    // account for the phase + 2 in the next step. Each later step acts last and leaves the check
    // to its successor, because the program must handle the message in between.
    backend().ThenAdvanceToNextTimer();
    backend().ThenAdvanceToNextTimer();
    Step([&] {
        EXPECT_EQ(App.MarqueePhase, phaseAtSplash + 2) << "ticks arrive while the box is open";
        EXPECT_EQ(AboutBoxes(), 1u) << "their paints do not show it again";
        backend().Command(MainWindow(), ID_ZOOM_200);
    });
    Step([&] {
        EXPECT_EQ(App.ZoomMode, 1) << "the menu works while the box is open";
        backend().KeyDown(MainWindow(), VK_F3);
    });
    Step([&] {
        // A modal dialog runs its own message loop, which does not apply the main window's
        // accelerator table, so F3 must have no effect.
        EXPECT_TRUE(backend().MessageBoxes().empty()) << "F3 is not translated while the box is open";
        backend().Click(OpenAbout(), IDOK);
    });
    backend().ThenAdvanceToNextTimer();
    Step([&] {
        EXPECT_EQ(AboutBoxes(), 1u);
        // The answer is set up before the key, as the command opens a message box that needs one.
        backend().AnswerMessageBox(IDOK);
        backend().KeyDown(MainWindow(), VK_F3);
    });
    Step([&] {
        ASSERT_EQ(backend().MessageBoxes().size(), 1u) << "F3 reaches the greyscale command through the table";
        EXPECT_EQ(backend().MessageBoxes()[0].text, "ファイルが開かれていません");
        // 7 is neither the cleared nor the set value, so a write of 0 or 1 by the about command
        // would be noticed.
        App.SplashShown = 7;
        // From here the box is closed as soon as it opens, so the about command returns without a
        // further step.
        backend().OnDialog(IDD_ABOUT, [&](HWND d) { backend().Click(d, IDOK); });
        backend().Command(MainWindow(), ID_HELP_ABOUT);
    });
    Step([&] {
        EXPECT_EQ(AboutBoxes(), 2u) << "the about command shows it again";
        EXPECT_EQ(App.SplashShown, 7) << "and leaves the flag alone";
        backend().Command(MainWindow(), ID_FILE_EXIT);
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(AboutBoxes(), 2u);
    // The checks live inside the steps. A step left over would mean that its checks never ran, and
    // the test would otherwise pass without them.
    EXPECT_EQ(backend().PendingSteps(), 0u);
}

// Pictures for a person to look at: the window at each zoom, written where
// LUMATROVE_PICTURES names a folder, else in the test's own folder.
TEST_F(CanvasTest, PicturesOfTheWindowAtEachZoom) {
    Start();
    TestImage picture{300, 200, {}};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            // A filled disc of radius 60 around (150, 100). Outside it red grows with x and green
            // with y, up to 254 and 253, over a fixed blue of 0x60.
            bool ring = (x - 150) * (x - 150) + (y - 100) * (y - 100) < 60 * 60;
            picture.pixels.push_back(ring ? 0x2040E0 : static_cast<COLORREF>(x * 255 / 300 | (y * 255 / 200) << 8 | 0x600000));
        }
    Open(picture);
    Select({20, 10, 120, 90});
    const char* folderName = std::getenv("LUMATROVE_PICTURES");
    std::string where = folderName ? folderName : folder();
    const struct {
        INT zoom;
        const char* name;
    } zooms[] = {{0, "canvas-100.png"}, {1, "canvas-200.png"}, {2, "canvas-50.png"}};
    for (const auto& z : zooms) {
        App.ZoomMode = z.zoom;
        Repaint();
        std::string path = where + "/" + z.name;
        ASSERT_TRUE(WriteWindowPng(window_, path)) << path;
        auto bytes = ReadFileBytes(path);
        // A PNG file starts with an eight-byte signature whose second byte is 'P'. The size is
        // asserted first so that the index is valid. The picture itself is left to the viewer's
        // eye.
        ASSERT_GT(bytes.size(), 8u);
        EXPECT_EQ(bytes[1], 'P');
    }
}

}  // namespace
