// The main window's furniture: what creation builds, the toolbar's buttons, the bars after a
// resize, the window's frame, and what shutting down releases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/commands.h"
#include "tests/support/core_inspection.h"
#include "tests/support/program.h"

using namespace win32;
using namespace support;

namespace {

using MainWindowTest = QuietProgramTest;

// Brings the program's window up on the headless backend and checks what surrounds the picture:
// toolbar, status bar, frame, icons, timer, busy cursor and title. The tests start it with
// StartWindow, act on it through clicks, messages or resizes, and then read the global App, the
// core's inspection calls and the backend's records. Answers to dialogs are queued before the
// action that opens them, and records are cleared where a count has to belong to one action. The
// shutdown test differs: it lets RunProgram run to its end and examines the old handles
// afterwards.
bool IsGrey(std::uint32_t argb) {
    const std::uint32_t r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    return r == g && g == b;
}

TEST_F(MainWindowTest, TheToolbarHoldsTheEightRecordsAndTheHistorysWithGreyImagesAndColouredHotOnes) {
    StartWindow();
    std::vector<core::user::ToolbarButtonView> buttons;
    ASSERT_TRUE(core::user::ToolbarButtonsOf(App.Toolbar, &buttons));
    std::vector<WORD> commands;
    for (const auto& b : buttons) commands.push_back(b.command);
    EXPECT_EQ(commands, (std::vector<WORD>{ID_TOOLBAR_OPEN, ID_TOOLBAR_SAVE, 0, ID_TOOLBAR_BRIGHTNESS,
                                           ID_TOOLBAR_COLORBALANCE, 0, ID_TOOLBAR_BLUR, ID_TOOLBAR_LAYER, 0,
                                           ID_TOOLBAR_UNDO, ID_TOOLBAR_REDO}));
    // Positions 0 to 7 are the eight records, two of them separators (2 and 5). Position 8 is the
    // separator before the history, and 9 and 10 are undo and redo.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& b = buttons[i];
        EXPECT_EQ(b.separator, i == 2 || i == 5 || i == 8);
        if (b.separator) continue;
        EXPECT_EQ(b.enabled, i < 8) << "undo and redo wait for something to undo or redo";
        EXPECT_EQ(b.greyed, i >= 8);
        ASSERT_EQ(b.image.width, 16);
        ASSERT_EQ(b.hotImage.width, 16);
        // A blank image would pass the grey check, since IsGrey(0) is true, so drawn demands a
        // pixel other than 0. One coloured pixel is enough for hotHasColour, as a hot image may
        // hold grey ones too.
        bool hotHasColour = false, drawn = false;
        for (std::size_t p = 0; p < b.image.argb.size(); ++p) {
            EXPECT_TRUE(IsGrey(b.image.argb[p]));
            EXPECT_EQ(b.image.argb[p] == 0, b.hotImage.argb[p] == 0) << "both show one shape at " << p;
            hotHasColour = hotHasColour || !IsGrey(b.hotImage.argb[p]);
            drawn = drawn || b.image.argb[p] != 0;
        }
        EXPECT_TRUE(drawn);
        EXPECT_TRUE(hotHasColour);
    }
    // The six command buttons among the records plus undo and redo make 8; separators take no
    // image.
    EXPECT_EQ(ImageList_GetImageCount(App.HotImageList), 8);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(App.Toolbar, GWL_STYLE)), WS_CHILD | WS_VISIBLE | CCS_TOP | TBSTYLE_TOOLTIPS);
    EXPECT_EQ(GetWindowLongA(App.Toolbar, GWL_ID), 10001);
    EXPECT_EQ(GetWindowLongA(App.StatusBar, GWL_ID), 1);
    char text[8] = "x";
    EXPECT_EQ(GetWindowTextA(App.StatusBar, text, sizeof text), 0);
}

TEST_F(MainWindowTest, EachToolbarButtonRunsItsCommandAndTheSeparatorsNothing) {
    HWND window = StartWindow();
    PumpUntilIdle();
    // Stops before the last separator and the greyed undo and redo buttons.
    for (int position = 0; position < 8; ++position) {
        SCOPED_TRACE(position);
        // Clearing on every pass ties the counts below to this one click.
        backend().ClearRecords();
        const bool separator = position == 2 || position == 5;
        // The answer has to be waiting before the click, because the dialog or message box opens
        // while the command runs.
        if (position == 0)
            backend().CancelFileDialog();
        else if (!separator)
            backend().AnswerMessageBox(IDOK);
        ClickToolbarButton(position);
        PumpUntilIdle();
        EXPECT_EQ(backend().FileDialogs().size(), position == 0 ? 1u : 0u) << "only Open asks for a file";
        // The condition covers everything before the question mark: positions 0, 2 and 5 expect no
        // message box, the other five buttons exactly one.
        ASSERT_EQ(backend().MessageBoxes().size(), position == 0 || separator ? 0u : 1u);
        if (!backend().MessageBoxes().empty()) {
            EXPECT_EQ(backend().MessageBoxes()[0].text, "ファイルが開かれていません");
        }
    }
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(MainWindowTest, ResizingKeepsTheBarsAtTheEdgesAndToolbarOffsetFixed) {
    HWND window = StartWindow();
    RECT bar;
    GetWindowRect(App.Toolbar, &bar);
    // Taken before any resize, as the value that every later size must reproduce.
    const INT offset = App.ToolbarOffset;
    EXPECT_EQ(offset, bar.bottom - bar.top);
    EXPECT_GT(offset, 16) << "the toolbar is taller than its images";
    struct Size {
        int width, height;
    };
    // A large, a small and a very wide but shallow client area, so neither a narrow width nor a
    // low height may wrap or squeeze the toolbar.
    for (const Size size : {Size{1200, 900}, Size{320, 200}, Size{2000, 100}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        core::user::ResizeClient(window, size.width, size.height);
        PumpUntilIdle();
        RECT outer, client, line;
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        GetWindowRect(App.Toolbar, &bar);
        GetWindowRect(App.StatusBar, &line);
        // GetClientRect starts at 0, so client.right is a width. Going back from the outer right
        // edge by one frame and that width gives the client's left edge in screen coordinates, the
        // system GetWindowRect uses for the bars.
        const int clientLeft = outer.right - core::user::Metrics().frame - client.right;
        // Only the frame lies below the client area; caption and menu bar sit above it and are
        // left out here.
        const int clientBottom = outer.bottom - core::user::Metrics().frame;
        EXPECT_EQ(client.right, size.width);
        EXPECT_EQ(bar.left, clientLeft);
        EXPECT_EQ(bar.top, clientBottom - client.bottom);
        EXPECT_EQ(bar.right - bar.left, size.width);
        EXPECT_EQ(line.left, clientLeft);
        EXPECT_EQ(line.bottom, clientBottom);
        EXPECT_EQ(line.right - line.left, size.width);
        EXPECT_EQ(App.ToolbarOffset, offset);
        EXPECT_EQ(bar.bottom - bar.top, offset);
    }
}

TEST_F(MainWindowTest, TheOuterRectangleIsTheClientAreaPlusFrameCaptionAndMenuBar) {
    HWND window = StartWindow();
    const auto& m = core::user::Metrics();
    // The first pass checks the size chosen at creation, the second the 777 by 555 client area set
    // at the end of the first.
    for (int pass = 0; pass < 2; ++pass) {
        RECT outer, client;
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        EXPECT_EQ(outer.right - outer.left, client.right + 2 * m.frame);
        EXPECT_EQ(outer.bottom - outer.top, client.bottom + 2 * m.frame + m.caption + m.menuBar);
        // Without these three checks, metrics of zero could satisfy the sums above with no frame,
        // caption or menu bar at all.
        EXPECT_GT(m.frame, 0);
        EXPECT_GT(m.caption, 0);
        EXPECT_GT(m.menuBar, 0);
        core::user::ResizeClient(window, 777, 555);
    }
}

TEST_F(MainWindowTest, TheWindowShowsTheLargeAndTheSmallIcon) {
    HWND window = StartWindow();
    core::IconImage large, small;
    // The second argument of WindowIcon picks the icon: false for the large one, true for the
    // small one.
    ASSERT_TRUE(core::user::IconImageOf(core::user::WindowIcon(window, false), &large));
    ASSERT_TRUE(core::user::IconImageOf(core::user::WindowIcon(window, true), &small));
    EXPECT_EQ(large.width, 33);
    EXPECT_EQ(small.width, 16);
    EXPECT_EQ(core::user::WindowIcon(App.Toolbar, false), nullptr) << "the core's own classes have none";
}

TEST_F(MainWindowTest, AFirstStartWithNothingStoredTicksEvery100MsWithTheCheckerOn) {
    HWND window = StartWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(App.CheckBackground, 1);
    ASSERT_FALSE(backend().Timers().empty());
    EXPECT_EQ(backend().Timers()[0].hwnd, window);
    EXPECT_EQ(backend().Timers()[0].id, RefreshTimer);
    EXPECT_EQ(backend().Timers()[0].interval, 100u);
    // Holds only if the backend's clock has not moved since the timer was set: the first tick is
    // due a full interval after the start.
    EXPECT_EQ(core::user::NextTimerDeadline(), backend().NowMs() + 100);
}

TEST_F(MainWindowTest, TheBusyCursorIsTheDrawnFileOrEmptyWhenTheFolderHasNone) {
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "with wait.ani" : "without wait.ani");
        // The file must be in place before StartWindow, as the cursor is loaded while the window
        // is created.
        if (placed) PlaceBusyCursorFile();
        Restart();
        HWND window = StartWindow();
        ASSERT_NE(window, nullptr) << "the program starts either way";
        core::user::CursorShape shape;
        // Without the file App.BusyCursor has no shape to return, so the result of the call equals
        // placed.
        EXPECT_EQ(core::user::CursorShapeOf(App.BusyCursor, &shape), placed);
        if (placed) {
            // More than one frame shows that the file was read as an animation and not as a single
            // still image.
            EXPECT_GT(shape.frames.size(), 1u);
        }
    }
}

TEST_F(MainWindowTest, TheTitleIsLumatroveUntilAnImageIsLoaded) {
    HWND window = StartWindow();
    char title[300];
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Lumatrove");
    // A cancelled dialog must leave the title alone, which the second comparison checks.
    backend().CancelFileDialog();
    SendMessageA(window, WM_COMMAND, ID_FILE_OPEN, 0);
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Lumatrove");
    const std::string path = PathInTemp("picture.bmp");
    WriteBmp24(path, SolidImage(4, 3, 0x123456));
    OpenThroughDialog(window, path);
    GetWindowTextA(window, title, sizeof title);
    EXPECT_EQ(title, path);
}

TEST_F(MainWindowTest, EndingByTheExitItemOrAnAgreedCloseReleasesTheFurnitureAndReturnsZero) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; backend
        // and window are passed in.
        void (*end)(HeadlessBackend&, HWND);
    };
    const Case cases[] = {
        {"exit item", [](HeadlessBackend& b, HWND w) { b.Command(w, ID_FILE_EXIT); }},
        {"close box", [](HeadlessBackend& b, HWND w) { b.CloseBox(w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        backend().ClearRecords();
        PlaceBusyCursorFile();
        // Both handles are copied out while the program runs, so they can still be examined after
        // RunProgram has returned.
        HCURSOR busy = nullptr;
        HWND window = nullptr;
        // The step is registered before RunProgram and carried out during it, which is why it
        // captures the locals by reference.
        Step([&] {
            window = MainWindow();
            busy = App.BusyCursor;
            c.end(backend(), window);
        });
        EXPECT_EQ(RunProgram(), 0);
        core::user::CursorShape shape;
        EXPECT_NE(busy, nullptr);
        // The old handle is looked up again: a shape still found here would mean the cursor
        // outlived the program.
        EXPECT_FALSE(core::user::CursorShapeOf(busy, &shape)) << "the busy cursor is released";
        ASSERT_FALSE(backend().Timers().empty());
        EXPECT_EQ(backend().Timers().back().hwnd, window);
        EXPECT_EQ(backend().Timers().back().interval, 0u) << "the refresh timer is stopped";
        // GetPixel answers CLR_INVALID for a device context that no longer exists.
        EXPECT_EQ(GetPixel(App.WorkSurface, 0, 0), CLR_INVALID) << "the surfaces are deleted";
    }
}

}  // namespace
