// Blur, sharpen, edge emphasis and engrave, run as the user runs them on an opened image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "imaging/color_rules.h"
#include "program/commands.h"
#include "storage/settings_store.h"
#include "tests/support/program.h"

using namespace win32;

using namespace support;

namespace {

// Runs each neighbourhood filter through its menu or toolbar command on a small opened image and
// compares pixels, status texts, timers and cursors with what is expected. The fixture starts the
// window once, on demand, and Open loads the next image into it and clears the records, so what is
// recorded afterwards comes from the test's own steps. A test that narrows the Selection does so
// after Open, because opening sets it to the whole image. The expected colours follow from two
// rules: results are cut to 0 to 255, and a neighbour outside the image counts as red -1 with
// green and blue 0.
COLORREF Rgb(int r, int g, int b) { return static_cast<COLORREF>(PackColor(r, g, b)); }
COLORREF Grey(int v) { return Rgb(v, v, v); }
const COLORREF kBlack = Grey(0);
const COLORREF kWhite = Grey(255);

TestImage Dot(int width, int height, int x, int y) {
    TestImage image = SolidImage(width, height, kBlack);
    // Pixels are stored row by row, so in a 7 wide image the dot at (3, 3) is element 3 * 7 + 3 =
    // 24.
    image.pixels[static_cast<std::size_t>(y) * width + x] = kWhite;
    return image;
}

class NeighbourhoodFiltersTest : public ProgramTest {
protected:
    // The program loads its busy cursor from the working directory when its window is created. The
    // splash of the first paint belongs to the canvas, not to these tests.
    void Start(bool busyCursorFile) {
        if (busyCursorFile) PlaceBusyCursorFile();
        App.SplashShown = 1;
        window_ = StartWindow();
    }
    // Opens the image through the dialog, agreeing to drop the previous filter's changes.
    void Open(const TestImage& image) {
        // Starts with the busy cursor file unless the test has already called Start itself; a test
        // without the file must therefore call Start(false) before its first Open.
        if (!window_) Start(true);
        WriteBmp24(PathInTemp("image.bmp"), image);
        // Filters leave Modified at 1, so opening the next image raises a question, and its answer
        // must be queued beforehand.
        if (App.Modified == 1) backend().AnswerMessageBox(IDYES);
        OpenThroughDialog(window_, PathInTemp("image.bmp"));
        backend().ClearRecords();
    }
    HWND window_ = nullptr;
};

// One way to start a filter, with the status text expected from it.
struct FilterCommand {
    const char* name;
    WORD command;
    const char* progress;  // the progress text without its value
};
// Blur appears twice because the menu item and the toolbar button have separate command ids and
// must behave alike.
const FilterCommand kFilters[] = {
    {"blur", ID_FILTER_BLUR, "ぼかし... "},
    {"blur button", ID_TOOLBAR_BLUR, "ぼかし... "},
    {"sharpen", ID_FILTER_SHARPEN, "シャープ... "},
    {"edge emphasis", ID_FILTER_EDGE, "エッジ浮かし... "},
    {"engrave", ID_FILTER_ENGRAVE, "彫り... "},
};

// The colour a case states for a pixel; nullopt where it states none.
using Expected = std::function<std::optional<COLORREF>(int x, int y)>;

// One filter applied to one image, with a function that gives the colour wanted at each position.
struct PixelCase {
    const char* name;
    WORD command;
    TestImage image;
    Expected expected;
};

bool OnBorder(int x, int y, int w, int h) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; }
bool Corner(int x, int y, int w, int h) { return (x == 0 || x == w - 1) && (y == 0 || y == h - 1); }

TEST_F(NeighbourhoodFiltersTest, FiltersComputeEachPixelFromTheImageAsItStoodWithRedMinusOneOutside) {
    // In the 2 by 2 white blur case each pixel has four white cells and five outside: red is (4 *
    // 255 - 5) / 9 = 112, green and blue 4 * 255 / 9 = 113. A lone white dot gives 255 / 9 = 28 to
    // each of the nine pixels around it.
    const PixelCase cases[] = {
        {"blur of white counts each outside neighbour as red -1", ID_FILTER_BLUR, SolidImage(2, 2, kWhite),
         [](int, int) { return Rgb(112, 113, 113); }},
        {"blur spreads a white dot over its neighbourhood", ID_FILTER_BLUR, Dot(7, 7, 3, 3),
         [](int x, int y) { return std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1 ? Grey(28) : kBlack; }},
        {"sharpen keeps grey inside and brightens the border", ID_FILTER_SHARPEN, SolidImage(5, 5, Grey(100)),
         [](int x, int y) -> std::optional<COLORREF> {
             // The results fit a weight of 5 for the pixel and -1 for each direct neighbour. A
             // corner lacks two neighbours: 500 - 200 = 300, cut to 255.
             if (Corner(x, y, 5, 5)) return kWhite;
             // A border pixel lacks one neighbour: 500 - 300 = 200, and red gains 1 from
             // subtracting -1. Inside, 500 - 400 leaves 100.
             return OnBorder(x, y, 5, 5) ? Rgb(201, 200, 200) : Grey(100);
         }},
        {"sharpen leaves only a white dot white, and black gains red at the border", ID_FILTER_SHARPEN, Dot(7, 7, 3, 3),
         [](int x, int y) -> std::optional<COLORREF> {
             if (x == 3 && y == 3) return kWhite;
             // On black only the outside neighbours contribute: two of them at a corner give red
             // 2, one elsewhere on the border gives red 1.
             if (Corner(x, y, 7, 7)) return Rgb(2, 0, 0);
             return OnBorder(x, y, 7, 7) ? Rgb(1, 0, 0) : kBlack;
         }},
        {"edge emphasis keeps grey inside and blackens the border", ID_FILTER_EDGE, SolidImage(5, 5, Grey(100)),
         [](int x, int y) { return OnBorder(x, y, 5, 5) ? kBlack : Grey(100); }},
        {"edge emphasis turns a white dot black and its four direct neighbours white", ID_FILTER_EDGE, Dot(7, 7, 3, 3),
         [](int x, int y) { return std::abs(x - 3) + std::abs(y - 3) == 1 ? kWhite : kBlack; }},
        {"engrave lights the bottom right and darkens the top left", ID_FILTER_ENGRAVE, SolidImage(5, 5, Grey(40)),
         [](int x, int y) -> std::optional<COLORREF> {
             // The results fit weights of 2 top left, 1 for top, left and the pixel itself, -1 for
             // right and bottom, -2 bottom right. At the top left corner the positive neighbours
             // are missing, so the sum is negative and is cut to 0.
             if (x == 0 && y == 0) return kBlack;
             // Here the negative weights fall outside: 5 * 40 = 200, and red gains 4 because those
             // weights, -4 in total, multiply -1.
             if (x == 4 && y == 4) return Rgb(204, 200, 200);
             // At the other two corners the missing weights cancel out, and inside they add up to
             // 1, so the grey stays.
             if ((x == 4 && y == 0) || (x == 0 && y == 4) || !OnBorder(x, y, 5, 5)) return Grey(40);
             return std::nullopt;
         }},
        // The right and bottom border gain red from the negative weights outside, so they are left out.
        {"engrave grows a white dot down and to the right", ID_FILTER_ENGRAVE, Dot(9, 9, 5, 5),
         [](int x, int y) -> std::optional<COLORREF> {
             if (x == 8 || y == 8) return std::nullopt;
             return (x == 5 || x == 6) && (y == 5 || y == 6) ? kWhite : kBlack;
         }},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.image);
        DispatchCommand(window_, c.command);
        TestImage after = ImageShown();
        for (int y = 0; y < c.image.height; ++y)
            for (int x = 0; x < c.image.width; ++x) {
                // Positions without a stated colour are skipped, not treated as black.
                if (std::optional<COLORREF> want = c.expected(x, y)) {
                    EXPECT_EQ(after.At(x, y), *want) << "at (" << x << ", " << y << ")";
                }
            }
        // The Selection reaches one column and one row beyond the image; those writes go nowhere.
        EXPECT_EQ(GetPixel(App.WorkSurface, c.image.width, 0), CLR_INVALID);
        EXPECT_EQ(GetPixel(App.WorkSurface, 0, c.image.height), CLR_INVALID);
    }
}

TEST_F(NeighbourhoodFiltersTest, AFilterReadsTheImageAsTheLastOperationLeftIt) {
    Open(SolidImage(3, 3, Grey(100)));
    DispatchCommand(window_, ID_IMAGE_INVERT);  // rewrites the image without refreshing the source copy
    DispatchCommand(window_, ID_FILTER_SHARPEN);
    // Inversion turns 100 into 155, and sharpening an even area keeps it. A filter working from
    // the stale copy would give 100.
    EXPECT_EQ(ImageShown().At(1, 1), Grey(155));
}

TEST_F(NeighbourhoodFiltersTest, AFilterOnlyRewritesTheSelection) {
    Open(Dot(7, 7, 3, 3));
    // The end coordinates are inclusive, so this selects the four pixels in columns 2 to 3 and
    // rows 3 to 4.
    App.StartX = 2;
    App.StartY = 3;
    App.EndX = 3;
    App.EndY = 4;
    DispatchCommand(window_, ID_FILTER_BLUR);
    TestImage after = ImageShown();
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            bool selected = x >= 2 && x <= 3 && y >= 3 && y <= 4;
            // All four selected pixels lie next to the dot or on it, so each becomes 28. Pixels
            // such as (4, 4) are just as near but not selected, and must stay black.
            EXPECT_EQ(after.At(x, y), selected ? Grey(28) : Dot(7, 7, 3, 3).At(x, y)) << "at (" << x << ", " << y << ")";
        }
}

TEST_F(NeighbourhoodFiltersTest, EachFilterStopsTheTimerShowsProgressAndTheBusyCursorAndRequestsNoRepaint) {
    Start(true);
    HCURSOR busy = App.BusyCursor;
    ASSERT_NE(busy, nullptr);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    // A value other than the usual 100 shows that the restart reads the stored setting.
    WriteSettingInt("Settings", "TimerSpeed", 250);
    // At 3 by 2 every pixel lies on the border, so each filter changes something even on plain
    // grey.
    const TestImage image = SolidImage(3, 2, Grey(100));
    struct SelectionCase {
        const char* name;
        INT startX, startY, endX, endY;
        bool changesPixels;
        std::vector<int> progress;
    };
    // Columns 0 to 3 are walked with the progress written after each: 1 * 100 / 3 = 33, 2 * 100 /
    // 3 = 66. Reversed columns mean no column and no progress; reversed rows still walk the
    // columns but touch no pixel.
    const SelectionCase selections[] = {
        {"the whole image", 0, 0, 3, 2, true, {0, 33, 66, 100}},
        {"columns reversed", 2, 0, 0, 2, false, {}},
        {"rows reversed", 0, 2, 3, 0, false, {0, 33, 66, 100}},
    };
    for (const FilterCommand& f : kFilters) {
        for (const SelectionCase& s : selections) {
            SCOPED_TRACE(std::string(f.name) + ", " + s.name);
            Open(image);
            App.StartX = s.startX;
            App.StartY = s.startY;
            App.EndX = s.endX;
            App.EndY = s.endY;
            SetCursor(arrow);
            // Must follow SetCursor, otherwise the arrow set here would be counted among the
            // filter's cursors.
            backend().ClearRecords();
            DispatchCommand(window_, f.command);
            std::vector<std::string> texts = {"Please wait..."};
            for (int value : s.progress) texts.push_back(f.progress + std::to_string(value) + "%");
            EXPECT_EQ(StatusTexts(), texts);
            ASSERT_EQ(backend().Timers().size(), 2u);
            for (const TimerRecord& t : backend().Timers()) {
                EXPECT_EQ(t.hwnd, window_);
                EXPECT_EQ(t.id, RefreshTimer);
            }
            EXPECT_EQ(backend().Timers()[0].interval, 0u);    // stopped
            EXPECT_EQ(backend().Timers()[1].interval, 250u);  // restarted with the stored speed
            // The busy cursor is set once and the previous pointer put back once, with nothing in
            // between.
            EXPECT_EQ(backend().Cursors(), (std::vector<HCURSOR>{busy, arrow}));
            EXPECT_EQ(App.BusyCursor, busy);
            EXPECT_EQ(App.SavedCursor, arrow);
            // The point operations request a repaint with their command; these filters do not.
            EXPECT_TRUE(backend().Repaints().empty());
            // Set even when the Selection is reversed and no pixel has changed.
            EXPECT_EQ(App.Modified, 1);
            EXPECT_TRUE(backend().MessageBoxes().empty());
            EXPECT_EQ(ImageShown().pixels != image.pixels, s.changesPixels);
        }
    }
}

TEST_F(NeighbourhoodFiltersTest, WithoutABusyCursorThePointerIsHiddenUntilTheFilterEnds) {
    Start(false);
    ASSERT_EQ(App.BusyCursor, nullptr);
    Open(SolidImage(2, 2, kWhite));
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);
    backend().ClearRecords();
    DispatchCommand(window_, ID_FILTER_EDGE);
    // SetCursor with null hides the pointer, so a missing busy cursor needs no special case, and
    // the arrow still returns at the end.
    EXPECT_EQ(backend().Cursors(), (std::vector<HCURSOR>{nullptr, arrow}));
    EXPECT_EQ(App.BusyCursor, nullptr);
}

}  // namespace
