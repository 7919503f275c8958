// The edit history: undo and redo of every command that changes pixels, its memory bound, and
// Modified following it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "app/shell.h"
#include "history/edit_history.h"
#include "imaging/adjustments.h"
#include "program/commands.h"
#include "resources/resource_ids.h"
#include "storage/settings_store.h"
#include "tests/support/program.h"

using namespace win32;

using namespace support;

namespace {

constexpr int kWidth = 9;
constexpr int kHeight = 7;
constexpr std::size_t kStepHeader = sizeof(HistoryStep);

// Scattered colours, so that every filter changes them.
TestImage Sample() {
    TestImage image{kWidth, kHeight, {}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.pixels.push_back((static_cast<COLORREF>(x) * 73856093u ^ static_cast<COLORREF>(y) * 19349663u) &
                                   0xFFFFFF);
    return image;
}

std::size_t WholeStepBytes() { return kStepHeader + std::size_t{kWidth} * kHeight * 4; }

// Every case runs with commands back to back and with the program waiting between them, when it
// copies the image for the next step and the command then works in place.
class EditHistoryTest : public QuietProgramTest, public testing::WithParamInterface<bool> {
protected:
    HWND OpenSample() {
        window_ = StartWindow();
        WriteBmp24(PathInTemp("image.bmp"), Sample());
        OpenThroughDialog(window_, PathInTemp("image.bmp"));
        Wait();
        backend().ClearRecords();
        return window_;
    }
    bool Waits() const { return GetParam(); }
    void Wait() {
        PumpUntilIdle();
        if (Waits())
            while (PrepareNextHistoryStep()) {}
    }
    void Select(INT startX, INT startY, INT endX, INT endY) {
        App.StartX = startX;
        App.StartY = startY;
        App.EndX = endX;
        App.EndY = endY;
    }
    void Run(WORD command) {
        DispatchCommand(window_, command);
        Wait();
    }
    // Without the program's wait for the user after it, whatever the case.
    void RunBackToBack(WORD command) {
        DispatchCommand(window_, command);
        PumpUntilIdle();
    }
    // An image whose copy for the next step takes three slices: 256 columns of this height each.
    TestImage OpenSlicedImage() {
        window_ = StartWindow();
        TestImage image{600, 4096, {}};
        for (int i = 0; i < 600 * 4096; ++i) image.pixels.push_back(static_cast<COLORREF>(i) * 2654435761u & 0xFFFFFF);
        WriteBmp24(PathInTemp("sliced.bmp"), image);
        OpenThroughDialog(window_, PathInTemp("sliced.bmp"));
        Wait();
        return image;
    }
    bool Grayed(WORD item) { return (GetMenuState(GetMenu(window_), item, MF_BYCOMMAND) & MF_GRAYED) != 0; }
    bool ButtonEnabled(WORD command) { return SendMessageA(App.Toolbar, TB_ISBUTTONENABLED, command, 0) != 0; }
    void ExpectOffered(bool undo, bool redo) {
        EXPECT_EQ(Grayed(ID_EDIT_UNDO), !undo);
        EXPECT_EQ(Grayed(ID_EDIT_REDO), !redo);
        EXPECT_EQ(ButtonEnabled(ID_TOOLBAR_UNDO), undo);
        EXPECT_EQ(ButtonEnabled(ID_TOOLBAR_REDO), redo);
    }
    HWND window_ = nullptr;
};

// The model: each operation's rule written out afresh, over the Selection clipped to the image.
struct ModelOperation {
    const char* name;
    WORD command;
    COLORREF (*rule)(COLORREF);
};
BYTE R(COLORREF c) { return static_cast<BYTE>(c); }
BYTE G(COLORREF c) { return static_cast<BYTE>(c >> 8); }
BYTE B(COLORREF c) { return static_cast<BYTE>(c >> 16); }
const ModelOperation kModelOperations[] = {
    {"inversion", ID_IMAGE_INVERT, [](COLORREF c) { return RGB(255 - R(c), 255 - G(c), 255 - B(c)); }},
    {"extract red", ID_EXTRACT_RED, [](COLORREF c) { return RGB(R(c), 0, 0); }},
    {"extract blue", ID_EXTRACT_BLUE, [](COLORREF c) { return RGB(0, 0, B(c)); }},
    {"greyscale", ID_IMAGE_GRAYSCALE,
     [](COLORREF c) {
         auto grey = static_cast<BYTE>(R(c) / 3 + G(c) / 3 + B(c) / 3);
         return RGB(grey, grey, grey);
     }},
};

struct Model {
    std::vector<TestImage> states;
    std::size_t at = 0;
    void Apply(const ModelOperation& op, INT sx, INT sy, INT ex, INT ey) {
        TestImage next = states[at];
        for (int x = std::max(sx, 0); x <= std::min(ex, kWidth - 1); ++x)
            for (int y = std::max(sy, 0); y <= std::min(ey, kHeight - 1); ++y)
                next.pixels[static_cast<std::size_t>(y) * kWidth + x] = op.rule(next.At(x, y));
        states.resize(at + 1);
        states.push_back(next);
        ++at;
    }
};

TEST_P(EditHistoryTest, UndoAndRedoChainsFollowAnIndependentModelOfTheOperations) {
    OpenSample();
    Model model{{Sample()}, 0};
    std::uint32_t seed = 7;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int turn = 0; turn < 300; ++turn) {
        SCOPED_TRACE(turn);
        const std::uint32_t choice = next(10);
        if (choice < 4) {
            const ModelOperation& op = kModelOperations[next(std::size(kModelOperations))];
            // Selections inside, across the edges, reversed, and the whole image.
            INT sx = static_cast<INT>(next(kWidth + 4)) - 2, sy = static_cast<INT>(next(kHeight + 4)) - 2;
            INT ex = static_cast<INT>(next(kWidth + 4)) - 2, ey = static_cast<INT>(next(kHeight + 4)) - 2;
            if (next(4) == 0) sx = 0, sy = 0, ex = kWidth, ey = kHeight;
            Select(sx, sy, ex, ey);
            Run(op.command);
            model.Apply(op, sx, sy, ex, ey);
        } else if (choice < 7) {
            Run(ID_EDIT_UNDO);
            if (model.at > 0) --model.at;
        } else {
            Run(ID_EDIT_REDO);
            if (model.at + 1 < model.states.size()) ++model.at;
        }
        ASSERT_EQ(ImageShown().pixels, model.states[model.at].pixels);
        EXPECT_EQ(App.Modified, model.at == 0 ? 0 : 1);
        ExpectOffered(model.at > 0, model.at + 1 < model.states.size());
    }
}

TEST_P(EditHistoryTest, EveryCommandThatChangesPixelsCanBeUndoneAndRedone) {
    struct Case {
        const char* name;
        WORD command;
        std::function<void()> answer;
    };
    const Case cases[] = {
        {"blur", ID_FILTER_BLUR, nullptr},
        {"sharpen", ID_FILTER_SHARPEN, nullptr},
        {"edge emphasis", ID_FILTER_EDGE, nullptr},
        {"engrave", ID_FILTER_ENGRAVE, nullptr},
        {"magic filter", ID_FILTER_MAGIC, nullptr},
        {"sepia", ID_IMAGE_SEPIA, nullptr},
        {"extract green", ID_EXTRACT_GREEN, nullptr},
        {"brightness", ID_IMAGE_BRIGHTNESS,
         [this] {
             backend().OnDialog(IDD_BRIGHTNESS, [this](HWND d) {
                 SendDlgItemMessageA(d, IDC_BRIGHTNESS_SLIDER, TBM_SETPOS, TRUE, 60);
                 backend().Click(d, IDOK);
             });
         }},
        {"colour balance", ID_IMAGE_COLORBALANCE,
         [this] {
             backend().OnDialog(IDD_COLORBALANCE, [this](HWND d) {
                 SendDlgItemMessageA(d, IDC_RED_SLIDER, TBM_SETPOS, TRUE, -90);
                 backend().Click(d, IDOK);
             });
         }},
        {"layer", ID_IMAGE_LAYER,
         [this] {
             WriteBmp24(PathInTemp("layer.bmp"), SolidImage(4, 4, RGB(250, 10, 130)));
             backend().AnswerFileDialog(PathInTemp("layer.bmp"));
         }},
    };
    OpenSample();
    Select(2, 1, 6, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestImage before = ImageShown();
        if (c.answer) c.answer();
        Run(c.command);
        const TestImage after = ImageShown();
        ASSERT_NE(after.pixels, before.pixels);
        Run(ID_EDIT_UNDO);
        EXPECT_EQ(ImageShown().pixels, before.pixels);
        Run(ID_EDIT_REDO);
        EXPECT_EQ(ImageShown().pixels, after.pixels);
    }
}

// A whole-image step keeps the image's own bitmap and the loop writes a new one, a column at a
// time in blocks of rows: columns of many blocks, with a part block at the end, come out as the
// rule makes them and undo to what they were.
TEST_P(EditHistoryTest, TallWholeImageStepsFollowTheModelAndUndoExactly) {
    window_ = StartWindow();
    for (int height : {255, 256, 257, 1000}) {
        SCOPED_TRACE(height);
        TestImage image{3, height, {}};
        for (int i = 0; i < 3 * height; ++i) image.pixels.push_back(static_cast<COLORREF>(i) * 2654435761u & 0xFFFFFF);
        WriteBmp24(PathInTemp("tall.bmp"), image);
        OpenThroughDialog(window_, PathInTemp("tall.bmp"));
        Select(0, 0, 3, height);
        for (const ModelOperation& op : kModelOperations) {
            SCOPED_TRACE(op.name);
            const TestImage before = ImageShown();
            Run(op.command);
            TestImage expected = before;
            for (COLORREF& c : expected.pixels) c = op.rule(c);
            ASSERT_EQ(ImageShown().pixels, expected.pixels);
            Run(ID_EDIT_UNDO);
            ASSERT_EQ(ImageShown().pixels, before.pixels);
            Run(ID_EDIT_REDO);
        }
        for (std::size_t i = 0; i < std::size(kModelOperations); ++i) Run(ID_EDIT_UNDO);
        EXPECT_EQ(ImageShown().pixels, image.pixels);
        EXPECT_EQ(App.Modified, 0);  // back at the state opened, so the next open asks nothing
    }
}

// The copy is made a slice at a time: one left half done is never taken, and a change to the
// image in between starts it again from the first column.
TEST_P(EditHistoryTest, ACopyInterruptedByACommandOrAnUndoIsNeverTakenHalfDone) {
    const TestImage image = OpenSlicedImage();
    Select(0, 0, image.width, image.height);
    auto apply = [](TestImage picture, const ModelOperation& op) {
        for (COLORREF& c : picture.pixels) c = op.rule(c);
        return picture;
    };
    const ModelOperation &invert = kModelOperations[0], &grey = kModelOperations[3];
    RunBackToBack(invert.command);
    const TestImage inverted = apply(image, invert);
    ASSERT_TRUE(PrepareNextHistoryStep()) << "two slices remain";
    RunBackToBack(grey.command);
    ASSERT_EQ(ImageShown().pixels, apply(inverted, grey).pixels);
    ASSERT_TRUE(PrepareNextHistoryStep());
    RunBackToBack(ID_EDIT_UNDO);
    ASSERT_EQ(ImageShown().pixels, inverted.pixels);
    while (PrepareNextHistoryStep()) {}
    RunBackToBack(grey.command);
    RunBackToBack(ID_EDIT_UNDO);
    EXPECT_EQ(ImageShown().pixels, inverted.pixels);
    RunBackToBack(ID_EDIT_UNDO);
    EXPECT_EQ(ImageShown().pixels, image.pixels);
}

// After an edit or an undo of a selection only that area is copied again: the copy stays ready,
// and the whole-image command after it still undoes to the image as it was.
TEST_P(EditHistoryTest, ASelectionEditKeepsTheCopyReadyWithoutCopyingTheImageAgain) {
    const TestImage image = OpenSlicedImage();
    while (PrepareNextHistoryStep()) {}
    TestImage edited = image;
    for (int y = 100; y <= 300; ++y)
        for (int x = 250; x <= 520; ++x) {
            COLORREF& c = edited.pixels[static_cast<std::size_t>(y) * image.width + x];
            c = kModelOperations[0].rule(c);
        }
    Select(250, 100, 520, 300);
    RunBackToBack(ID_IMAGE_INVERT);
    EXPECT_FALSE(PrepareNextHistoryStep()) << "nothing left to copy after the command";
    RunBackToBack(ID_EDIT_UNDO);
    EXPECT_FALSE(PrepareNextHistoryStep()) << "nothing left to copy after the undo";
    RunBackToBack(ID_EDIT_REDO);
    EXPECT_FALSE(PrepareNextHistoryStep()) << "nothing left to copy after the redo";
    Select(0, 0, image.width, image.height);
    RunBackToBack(ID_EXTRACT_RED);
    RunBackToBack(ID_EDIT_UNDO);
    EXPECT_EQ(ImageShown().pixels, edited.pixels);
    RunBackToBack(ID_EDIT_UNDO);
    EXPECT_EQ(ImageShown().pixels, image.pixels);
}

// A file opened from the recent list is held in its own 24 bits: its steps, undone and redone,
// keep that format, so a save still writes 24 bits.
TEST_P(EditHistoryTest, AnImageInItsFilesOwnDepthKeepsItThroughUndoAndRedo) {
    WriteBmp24(PathInTemp("image.bmp"), Sample());
    OpenSettingsRoot(kRecentRoot);
    WriteSettingString("LastFile", "LastFile1", PathInTemp("image.bmp").c_str());
    window_ = StartWindow();
    Run(ID_RECENT_FILE1);
    auto depth = [] {
        BITMAP record{};
        GetObjectA(App.ImageBitmap, sizeof record, &record);
        return record.bmBitsPixel;
    };
    ASSERT_EQ(depth(), 24);
    for (auto [sx, sy, ex, ey] : {std::array<INT, 4>{0, 0, kWidth, kHeight}, std::array<INT, 4>{2, 1, 5, 4}}) {
        Select(sx, sy, ex, ey);
        Model model{{ImageShown()}, 0};
        Run(ID_IMAGE_INVERT);
        model.Apply(kModelOperations[0], sx, sy, ex, ey);
        EXPECT_EQ(ImageShown().pixels, model.states[1].pixels);
        EXPECT_EQ(depth(), 24);
        Run(ID_EDIT_UNDO);
        EXPECT_EQ(ImageShown().pixels, model.states[0].pixels);
        EXPECT_EQ(depth(), 24);
        Run(ID_EDIT_REDO);
        EXPECT_EQ(ImageShown().pixels, model.states[1].pixels);
    }
    backend().AnswerFileDialog(PathInTemp("saved.bmp"));
    Run(ID_FILE_SAVE);
    EXPECT_EQ(ReadFileBytes(PathInTemp("saved.bmp"))[28], 24) << "biBitCount";
}

TEST_P(EditHistoryTest, UndoShowsTheEarlierPixelsOnTheCanvas) {
    OpenSample();
    const COLORREF inside = GetPixel(App.WorkSurface, 3, 3);  // away from the marquee
    Run(ID_IMAGE_INVERT);
    ASSERT_EQ(PixelAt(window_, 3, App.ToolbarOffset + 3), inside ^ 0xFFFFFFu);
    backend().ClearRecords();
    Run(ID_EDIT_UNDO);
    ASSERT_FALSE(backend().Repaints().empty());
    EXPECT_TRUE(backend().Repaints().back().erase);
    EXPECT_EQ(PixelAt(window_, 3, App.ToolbarOffset + 3), inside);
}

TEST_P(EditHistoryTest, ModifiedIsZeroExactlyAtTheStateLastOpenedOrSaved) {
    OpenSample();
    Run(ID_IMAGE_INVERT);
    EXPECT_EQ(App.Modified, 1);
    Run(ID_EDIT_UNDO);
    EXPECT_EQ(App.Modified, 0);
    backend().CloseBox(window_);  // back at the opened state nothing is lost: no question
    PumpUntilIdle();
    EXPECT_TRUE(backend().MessageBoxes().empty());

    Restart();
    OpenSample();
    Run(ID_IMAGE_INVERT);
    Run(ID_EXTRACT_RED);
    backend().AnswerFileDialog(PathInTemp("saved.bmp"));
    Run(ID_FILE_SAVE);
    EXPECT_EQ(App.Modified, 0);
    Run(ID_EDIT_UNDO);
    EXPECT_EQ(App.Modified, 1);
    Run(ID_EDIT_UNDO);
    EXPECT_EQ(App.Modified, 1) << "the opened state is no longer the one saved";
    Run(ID_EDIT_REDO);
    Run(ID_EDIT_REDO);
    EXPECT_EQ(App.Modified, 0);
    backend().CancelFileDialog();  // the open dialog comes at once, without a question
    Run(ID_FILE_OPEN);
    EXPECT_TRUE(backend().MessageBoxes().empty());
    EXPECT_EQ(backend().FileDialogs().size(), 2u) << "the save's and this open's";

    // A new command after undoing past the save leaves the saved state out of reach.
    Run(ID_EDIT_UNDO);
    Run(ID_IMAGE_GRAYSCALE);
    Run(ID_EDIT_UNDO);
    Run(ID_EDIT_REDO);
    EXPECT_EQ(App.Modified, 1);
    Run(ID_EDIT_UNDO);
    EXPECT_EQ(App.Modified, 1);
}

TEST_P(EditHistoryTest, TheItemsAndButtonsAreGreyedWhenThereIsNothingToUndoOrRedo) {
    window_ = StartWindow();
    ExpectOffered(false, false);
    WriteBmp24(PathInTemp("image.bmp"), Sample());
    OpenThroughDialog(window_, PathInTemp("image.bmp"));
    ExpectOffered(false, false);
    Run(ID_IMAGE_INVERT);
    ExpectOffered(true, false);
    Run(ID_TOOLBAR_UNDO);
    ExpectOffered(false, true);
    EXPECT_EQ(ImageShown().pixels, Sample().pixels);
    Run(ID_TOOLBAR_REDO);
    ExpectOffered(true, false);
    backend().AnswerMessageBox(IDYES);  // drop the changes
    OpenThroughDialog(window_, PathInTemp("image.bmp"));
    PumpUntilIdle();
    ExpectOffered(false, false);
    Run(ID_EDIT_UNDO);
    EXPECT_EQ(ImageShown().pixels, Sample().pixels) << "opening forgot every step";
}

TEST_P(EditHistoryTest, CtrlZUndoesAndCtrlYAndCtrlShiftZRedo) {
    OpenSample();
    HACCEL keys = LoadAcceleratorsA(instance_, MAKEINTRESOURCEA(IDR_ACCELERATORS));
    Run(ID_IMAGE_INVERT);
    const TestImage inverted = ImageShown();
    backend().KeyDown(window_, 'Z', true);
    PumpUntilIdle(keys);
    EXPECT_EQ(ImageShown().pixels, Sample().pixels);
    backend().KeyDown(window_, 'Y', true);
    PumpUntilIdle(keys);
    EXPECT_EQ(ImageShown().pixels, inverted.pixels);
    backend().KeyDown(window_, 'Z', true);
    PumpUntilIdle(keys);
    backend().KeyDown(window_, 'Z', true, true);
    PumpUntilIdle(keys);
    EXPECT_EQ(ImageShown().pixels, inverted.pixels);
}

TEST_P(EditHistoryTest, AStepHoldsOnlyItsSelectionInsideTheImage) {
    OpenSample();
    struct Case {
        INT sx, sy, ex, ey;
        std::size_t pixels;
    } cases[] = {
        {2, 1, 4, 5, 3 * 5},                        // both ends inclusive
        {-3, -2, 1, 0, 2 * 1},                      // across the top-left corner
        {0, 0, kWidth, kHeight, kWidth * kHeight},  // the whole image reaches one beyond it
        {6, 5, 2, 1, 0},                            // reversed: the loop changes nothing
        {20, 20, 30, 30, 0},                        // outside the image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sx);
        const std::size_t before = App.History.bytes;
        Select(c.sx, c.sy, c.ex, c.ey);
        Run(ID_IMAGE_INVERT);
        EXPECT_EQ(App.History.bytes - before, kStepHeader + c.pixels * 4);
    }
}

// The copy made while the program waits counts against the bound like the step it becomes, so a
// waiting program holds one whole-image step less.
TEST_P(EditHistoryTest, TheOldestStepsGoWhenTheHistoryWouldPassItsBound) {
    App.History.limitBytes = WholeStepBytes() * 5 / 2;
    OpenSample();
    std::vector<TestImage> states{ImageShown()};
    for (WORD command : {ID_IMAGE_INVERT, ID_EXTRACT_RED, ID_IMAGE_INVERT, ID_IMAGE_GRAYSCALE}) {
        Run(command);
        states.push_back(ImageShown());
        EXPECT_LE(App.History.bytes, App.History.limitBytes);
    }
    const std::size_t kept = Waits() ? 1 : 2;
    for (std::size_t i = 0; i < kept; ++i) Run(ID_EDIT_UNDO);
    const TestImage& oldest = states[states.size() - 1 - kept];
    EXPECT_EQ(ImageShown().pixels, oldest.pixels);
    Run(ID_EDIT_UNDO);
    EXPECT_EQ(ImageShown().pixels, oldest.pixels) << "the oldest steps are gone";
    ExpectOffered(false, true);
    EXPECT_EQ(App.Modified, 1) << "the opened state is out of reach";
}

// Under a bound that holds one whole-image step, the copy would cost the one undo: none is made.
TEST_P(EditHistoryTest, TheCopyForTheNextStepNeverTakesTheLastUndo) {
    App.History.limitBytes = WholeStepBytes() * 3 / 2;
    OpenSample();
    Run(ID_IMAGE_INVERT);
    EXPECT_FALSE(PrepareNextHistoryStep());
    EXPECT_LE(App.History.bytes, App.History.limitBytes);
    Run(ID_EDIT_UNDO);
    EXPECT_EQ(ImageShown().pixels, Sample().pixels);
    ExpectOffered(false, true);
}

TEST_P(EditHistoryTest, AStepLargerThanTheBoundIsNotKeptAndTheUserIsToldOnce) {
    OpenSample();
    App.History.limitBytes = WholeStepBytes() - 1;
    Select(1, 1, 2, 2);
    Run(ID_IMAGE_INVERT);  // small enough to keep
    ExpectOffered(true, false);
    const TestImage before = ImageShown();
    Select(0, 0, kWidth, kHeight);
    backend().AnswerMessageBox(IDOK);
    Run(ID_IMAGE_INVERT);
    EXPECT_NE(ImageShown().pixels, before.pixels) << "the command itself still runs";
    ASSERT_EQ(backend().MessageBoxes().size(), 1u);
    const MessageBoxRecord& box = backend().MessageBoxes()[0];
    EXPECT_EQ(box.owner, window_);
    EXPECT_EQ(box.text, "この操作は画像が大きすぎるため、元に戻すことができません。");
    EXPECT_EQ(box.caption, "Lumatrove");
    ExpectOffered(false, false);
    EXPECT_EQ(App.History.bytes, 0u) << "the earlier steps no longer fit the image";
    const TestImage after = ImageShown();
    Run(ID_EDIT_UNDO);
    EXPECT_EQ(ImageShown().pixels, after.pixels);
    Run(ID_EXTRACT_RED);
    EXPECT_EQ(backend().MessageBoxes().size(), 1u) << "told once";
    EXPECT_EQ(App.Modified, 1);
}

TEST_P(EditHistoryTest, ACancelledOrFailedCommandLeavesNoStep) {
    OpenSample();
    Run(ID_IMAGE_INVERT);
    const std::size_t bytes = App.History.bytes;
    backend().OnDialog(IDD_BRIGHTNESS, [&](HWND d) { backend().Click(d, IDCANCEL); });
    Run(ID_IMAGE_BRIGHTNESS);
    backend().OnDialog(IDD_COLORBALANCE, [&](HWND d) { backend().Click(d, IDCANCEL); });
    Run(ID_IMAGE_COLORBALANCE);
    backend().CancelFileDialog();
    Run(ID_IMAGE_LAYER);
    WriteFileBytes(PathInTemp("broken.bmp"), {'B', 'M', 0, 0});
    backend().AnswerFileDialog(PathInTemp("broken.bmp"));
    backend().AnswerMessageBox(IDOK);
    Run(ID_IMAGE_LAYER);
    EXPECT_EQ(App.History.bytes, bytes);
    Run(ID_EDIT_UNDO);
    EXPECT_EQ(ImageShown().pixels, Sample().pixels) << "one undo reaches the opened image";
}

INSTANTIATE_TEST_SUITE_P(, EditHistoryTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "ProgramWaitsBetweenCommands" : "CommandsBackToBack";
});

}  // namespace
