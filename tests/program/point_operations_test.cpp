// Point operations and the operation frame, run as the user runs them on an opened image.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell.h"
#include "imaging/color_rules.h"
#include "imaging/point_operations.h"
#include "program/commands.h"
#include "resources/resource_script.h"
#include "storage/settings_store.h"
#include "tests/support/program.h"

using namespace win32;

using namespace support;

namespace {

// Applies the colour operations to an opened image and checks the pixels together with the frame
// around them: Modified, the repaint, and for long operations the timer and the progress.
// OpenImage starts the window, loads the image and drops the records made so far, so what is
// recorded afterwards belongs to the dispatched command. Tests of a partial Selection set it in
// App after that, since opening selects the whole image. The last test needs a fresh random
// sequence and therefore runs its steps in child processes.
class PointOperationsTest : public ProgramTest {
protected:
    HWND OpenImage(const TestImage& image) {
        HWND window = StartWindow();
        WriteBmp24(PathInTemp("image.bmp"), image);
        OpenThroughDialog(window, PathInTemp("image.bmp"));
        backend().ClearRecords();
        return window;
    }
    TestImage Sample() {
        // Three by two with six different colours, so swapped coordinates or a skipped pixel would
        // show.
        return {3, 2, {PackColor(0x56, 0x34, 0x12), PackColor(0, 0, 0), PackColor(255, 255, 255),
                       PackColor(100, 150, 200), PackColor(2, 2, 2), PackColor(240, 0, 0)}};
    }
};

struct OperationCase {
    const char* name;
    WORD command;
    // The expected pixels are computed with this same rule, so the table test checks where and
    // when it is applied, not its arithmetic.
    std::int32_t (*rule)(std::int32_t);
    bool longOperation;  // stops and restarts RefreshTimer and writes progress
};
const OperationCase kOperations[] = {
    {"inversion", ID_IMAGE_INVERT, InvertRule, true},
    {"greyscale", ID_IMAGE_GRAYSCALE, GrayscaleRule, false},
    {"sepia", ID_IMAGE_SEPIA, SepiaRule, false},
    {"extract red", ID_EXTRACT_RED, ExtractRedRule, false},
    {"extract green", ID_EXTRACT_GREEN, ExtractGreenRule, false},
    {"extract blue", ID_EXTRACT_BLUE, ExtractBlueRule, false},
};

TEST_F(PointOperationsTest, EachOperationRewritesTheSelectionMarksModifiedAndRepaintsWithErase) {
    for (const OperationCase& op : kOperations) {
        SCOPED_TRACE(op.name);
        // Each operation gets a fresh program: core, App and module instance are renewed before
        // the window is created. Otherwise Modified would still be 1 from the operation before.
        core::ResetCoreState();
        App = AppState{};
        instance_ = CreateModuleInstance(&kResourceScript);
        TestImage before = Sample();
        HWND window = OpenImage(before);
        ASSERT_EQ(App.Modified, 0);
        DispatchCommand(window, op.command);
        TestImage after = ImageShown();
        for (int y = 0; y < before.height; ++y)
            for (int x = 0; x < before.width; ++x)
                EXPECT_EQ(after.At(x, y), static_cast<COLORREF>(op.rule(static_cast<std::int32_t>(before.At(x, y)))));
        EXPECT_EQ(App.Modified, 1);
        ASSERT_EQ(backend().Repaints().size(), 1u);
        EXPECT_TRUE(backend().Repaints()[0].erase);
        // A long operation leaves two records, one for stopping the timer and one for restarting
        // it.
        EXPECT_EQ(backend().Timers().size(), op.longOperation ? 2u : 0u);
        EXPECT_EQ(StatusTexts().empty(), !op.longOperation);
        EXPECT_TRUE(backend().MessageBoxes().empty());
    }
}

// Each channel v becomes 255 - v, so a second pass gives v back: 0x56 turns into 0xA9 and then
// into 0x56 again.
TEST_F(PointOperationsTest, InvertingTwiceRestoresTheImage) {
    TestImage image = Sample();
    HWND window = OpenImage(image);
    DispatchCommand(window, ID_IMAGE_INVERT);
    DispatchCommand(window, ID_IMAGE_INVERT);
    EXPECT_EQ(ImageShown().pixels, image.pixels);
}

TEST_F(PointOperationsTest, TheWholeImageSelectionVisitsOneColumnAndRowBeyond) {
    HWND window = OpenImage(SolidImage(1, 1, PackColor(10, 20, 30)));
    // The end coordinate equals the width, not the last column. Columns 0 and 1 are both visited,
    // which is why two progress texts appear for a single pixel.
    EXPECT_EQ(App.EndX, 1);
    EXPECT_EQ(App.EndY, 1);
    DispatchCommand(window, ID_IMAGE_INVERT);
    EXPECT_EQ(GetPixel(App.WorkSurface, 0, 0), static_cast<COLORREF>(PackColor(245, 235, 225)));
    // Column 1 does not exist, so the write there had no effect and reading it fails.
    EXPECT_EQ(GetPixel(App.WorkSurface, 1, 0), CLR_INVALID);
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{"色の反転... 0%", "色の反転... 100%"}));
}

TEST_F(PointOperationsTest, ProgressIsWrittenAfterEveryColumn) {
    HWND window = OpenImage(SolidImage(8, 2, 0));
    App.StartX = 0;
    // Four columns, 0 to 3, with the percentage taken over the distance of 3: 0, 100 / 3 = 33, 200
    // / 3 = 66 and 100.
    App.EndX = 3;
    App.StartY = 0;
    App.EndY = 1;
    DispatchCommand(window, ID_IMAGE_INVERT);
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{"色の反転... 0%", "色の反転... 33%", "色の反転... 66%",
                                                       "色の反転... 100%"}));
}

TEST_F(PointOperationsTest, AOneColumnSelectionShowsOneHundredPercent) {
    HWND window = OpenImage(SolidImage(4, 4, 0));
    // Start and end coincide, so the distance the percentage is divided by is 0; the text must
    // show 100% in that case.
    App.StartX = App.EndX = 2;
    DispatchCommand(window, ID_IMAGE_INVERT);
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{"色の反転... 100%"}));
    EXPECT_EQ(GetPixel(App.WorkSurface, 2, 0), 0xFFFFFFu);
    // The neighbouring column keeps its black, so only column 2 was inverted.
    EXPECT_EQ(GetPixel(App.WorkSurface, 1, 0), 0u);
}

TEST_F(PointOperationsTest, AReversedSelectionChangesNoPixelButRunsTheRestOfTheFrame) {
    TestImage image = Sample();
    HWND window = OpenImage(image);
    // With the start beyond the end the column loop never runs. No progress is written, but
    // marking, timer and repaint do not depend on it.
    App.StartX = 2;
    App.EndX = 0;
    DispatchCommand(window, ID_IMAGE_INVERT);
    EXPECT_EQ(ImageShown().pixels, image.pixels);
    EXPECT_EQ(App.Modified, 1);
    ASSERT_EQ(backend().Timers().size(), 2u);
    EXPECT_EQ(backend().Timers()[0].interval, 0u);    // stopped
    EXPECT_EQ(backend().Timers()[1].interval, 100u);  // restarted with the stored speed
    EXPECT_EQ(backend().Repaints().size(), 1u);
    EXPECT_TRUE(StatusTexts().empty());
}

TEST_F(PointOperationsTest, LongOperationsRestartTheTimerWithTheStoredSpeed) {
    HWND window = OpenImage(Sample());
    // Written after the window exists, so the value can only take effect through the restart that
    // follows the operation.
    WriteSettingInt("Settings", "TimerSpeed", 700);
    DispatchCommand(window, ID_IMAGE_INVERT);
    ASSERT_EQ(backend().Timers().size(), 2u);
    EXPECT_EQ(backend().Timers()[1].interval, 700u);
}

// A fresh process is the only honest way to see the start of the sequence. The process ends
// inside the test, so it takes its own folder with it.
class MagicFilterTest : public PointOperationsTest {
protected:
    [[noreturn]] void ExitWith(bool ok) {
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed removal cannot change the
        // exit code that carries the result.
        std::filesystem::remove_all(folder(), ignored);
        std::exit(ok ? 0 : 1);
    }
};

TEST_F(MagicFilterTest, TheFirstOffsetOfARunIs41AndARefusedCommandUsesOneUp) {
    // In this style each child starts the test program anew instead of continuing from a copy of
    // the parent, so the random sequence begins at its first value.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The offset is added to the packed colour as one number: 240 + 41 = 281 = 256 + 25, so red
    // becomes 25 and 1 carries into green. The second pixel, 0xFFFFF0, would pass 0xFFFFFF and is
    // held at white.
    EXPECT_EXIT(
        {
            HWND window = OpenImage({2, 1, {PackColor(240, 0, 0), PackColor(0xF0, 0xFF, 0xFF)}});
            DispatchCommand(window, ID_FILTER_MAGIC);
            bool ok = GetPixel(App.WorkSurface, 0, 0) == static_cast<COLORREF>(PackColor(25, 1, 0)) &&
                      GetPixel(App.WorkSurface, 1, 0) == 0xFFFFFFu && App.Modified == 1;
            ExitWith(ok);
        },
        ::testing::ExitedWithCode(0), "");
    // A second child, so its sequence starts over. Had the refused command drawn nothing,
    // NextRandom would return 41 here.
    EXPECT_EXIT(
        {
            HWND window = StartWindow();
            backend().AnswerMessageBox(IDOK);
            DispatchCommand(window, ID_FILTER_MAGIC);  // refused: no image yet
            ExitWith(NextRandom() == 18467);  // the second value: the refused command drew 41
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
