// Command dispatch, the discard question, and how the program ends.
#include <gtest/gtest.h>

#include "app/shell.h"
#include "program/commands.h"
#include "program/guards.h"
#include "resources/resource_ids.h"
#include "tests/support/program.h"

using namespace win32;

using namespace support;

namespace {

// Drives commands through the headless backend and checks the message boxes, repaints and App
// fields that result. Some tests start a window and dispatch commands directly. Others queue
// closures with Step and then call RunProgram, which works through them and returns the exit code,
// so their last step has to end the program. The answer to a message box is queued before the
// command that opens it, because the box is modal.
class CommandsTest : public QuietProgramTest {};

constexpr const char* kDiscardQuestion = "画像は変更されています。\n保存をせずに画像を閉じますか？";

struct ImageCommand {
    WORD id;
    const char* name;
};
// Where a command has both a menu item and a toolbar button, both ids are listed, so a button
// wired differently from its item shows up under its own name.
const ImageCommand kImageCommands[] = {
    {ID_FILE_SAVE, "save"},
    {ID_TOOLBAR_SAVE, "save button"},
    {ID_IMAGE_BRIGHTNESS, "brightness"},
    {ID_TOOLBAR_BRIGHTNESS, "brightness button"},
    {ID_IMAGE_COLORBALANCE, "colour balance"},
    {ID_TOOLBAR_COLORBALANCE, "colour balance button"},
    {ID_IMAGE_INVERT, "inversion"},
    {ID_IMAGE_GRAYSCALE, "greyscale"},
    {ID_IMAGE_SEPIA, "sepia"},
    {ID_EXTRACT_RED, "extract red"},
    {ID_EXTRACT_GREEN, "extract green"},
    {ID_EXTRACT_BLUE, "extract blue"},
    {ID_IMAGE_LAYER, "layer"},
    {ID_TOOLBAR_LAYER, "layer button"},
    {ID_FILTER_BLUR, "blur"},
    {ID_TOOLBAR_BLUR, "blur button"},
    {ID_FILTER_SHARPEN, "sharpen"},
    {ID_FILTER_EDGE, "edge emphasis"},
    {ID_FILTER_ENGRAVE, "engrave"},
    {ID_FILTER_MAGIC, "magic filter"},
};

TEST_F(CommandsTest, EveryImageCommandBeforeAnImageShowsTheNoticeOnceAndChangesNothing) {
    HWND window = StartWindow();
    for (const ImageCommand& command : kImageCommands) {
        SCOPED_TRACE(command.name);
        // Clearing per command makes the count of one below apply to this command alone; the boxes
        // of earlier rows would add up otherwise.
        backend().ClearRecords();
        backend().AnswerMessageBox(IDOK);
        backend().Command(window, command.id);
        PumpUntilIdle();
        // ASSERT rather than EXPECT, because the next line indexes the first record.
        ASSERT_EQ(backend().MessageBoxes().size(), 1u);
        const MessageBoxRecord& box = backend().MessageBoxes()[0];
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.text, "ファイルが開かれていません");
        EXPECT_EQ(box.caption, "ERROR");
        EXPECT_EQ(box.type, MB_OK);
        EXPECT_TRUE(backend().FileDialogs().empty());
        EXPECT_TRUE(backend().Timers().empty());
        EXPECT_TRUE(backend().Repaints().empty());
        EXPECT_TRUE(StatusTexts().empty());
        EXPECT_EQ(App.Modified, 0);
        EXPECT_EQ(App.ImageLoaded, 0);
    }
}

TEST_F(CommandsTest, ZoomWorksWithoutAnImage) {
    HWND window = StartWindow();
    // The mode numbers do not follow the zoom order: 0 is 100%, 1 is 200% and 2 is 50%. The item
    // greyed is the one just chosen.
    struct Case {
        WORD id;
        INT mode;
        WORD grayed;
    } cases[] = {{ID_ZOOM_200, 1, ID_ZOOM_200}, {ID_ZOOM_50, 2, ID_ZOOM_50}, {ID_ZOOM_100, 0, ID_ZOOM_100}};
    for (const Case& c : cases) {
        backend().ClearRecords();
        DispatchCommand(window, c.id);
        EXPECT_EQ(App.ZoomMode, c.mode);
        ASSERT_FALSE(backend().Repaints().empty());
        EXPECT_TRUE(backend().Repaints().back().erase);
        // All three items are looked at each time, so the item greyed by the previous case must
        // have been enabled again.
        for (WORD item : {ID_ZOOM_50, ID_ZOOM_100, ID_ZOOM_200})
            EXPECT_EQ(GetMenuState(GetMenu(window), item, MF_BYCOMMAND) & MF_GRAYED, item == c.grayed ? MF_GRAYED : 0u);
        EXPECT_TRUE(backend().MessageBoxes().empty());
    }
}

TEST_F(CommandsTest, CopyWithoutAnImageShowsNothingAndEmptiesTheClipboard) {
    HWND window = StartWindow();
    DispatchCommand(window, ID_EDIT_COPY);
    EXPECT_TRUE(backend().MessageBoxes().empty());
    OpenClipboard(nullptr);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    CloseClipboard();
}

TEST_F(CommandsTest, AMenuItemItsAcceleratorAndItsToolbarButtonRunOneHandler) {
    // Each route reaches the brightness handler, whose first step is the image check.
    Step([&] {
        backend().AnswerMessageBox(IDOK);
        backend().KeyDown(MainWindow(), VK_F1);
    });
    Step([&] {
        backend().AnswerMessageBox(IDOK);
        backend().Command(MainWindow(), ID_IMAGE_BRIGHTNESS);
    });
    Step([&] {
        backend().AnswerMessageBox(IDOK);
        backend().Command(MainWindow(), ID_TOOLBAR_BRIGHTNESS);
    });
    // MainWindow() is called inside each closure because the window does not exist until
    // RunProgram is under way. With nothing modified, leaving adds no box, so the three boxes
    // counted below are one per route.
    Step([&] { backend().Command(MainWindow(), ID_FILE_EXIT); });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(backend().MessageBoxes().size(), 3u);
}

TEST_F(CommandsTest, AcceleratorsDoNothingWhileABoxIsOpen) {
    Step([&] {
        backend().LeaveMessageBoxOpen();
        backend().Command(MainWindow(), ID_IMAGE_INVERT);  // the notice stays open
    });
    // The key arrives while the notice is still up. A command started by it could show a second
    // notice, and the final count would then be 2.
    Step([&] { backend().KeyDown(MainWindow(), VK_F3); });
    Step([&] { backend().AnswerOpenModal(IDOK); });
    Step([&] { backend().Command(MainWindow(), ID_FILE_EXIT); });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(backend().MessageBoxes().size(), 1u);
}

TEST_F(CommandsTest, TheDiscardQuestionOfACloseWhileTheAboutBoxIsOpenIsShownAboveTheBox) {
    // Filled in while the dialog runs and read by a later step, so it has to outlive both
    // closures.
    HWND about = nullptr;
    Step([&] {
        App.Modified = 1;
        backend().OnDialog(IDD_ABOUT, [&](HWND d) {
            about = d;
            backend().AnswerMessageBox(IDNO);
            backend().CloseBox(MainWindow());
        });
        backend().Command(MainWindow(), ID_HELP_ABOUT);
    });
    // The No to the question left the about box open. It is closed here so that the exit in the
    // next step is asked without it, which is the case where onTop must be false.
    Step([&] { backend().Click(about, IDOK); });
    Step([&] {
        backend().AnswerMessageBox(IDYES);
        backend().Command(MainWindow(), ID_FILE_EXIT);
    });
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_EQ(backend().MessageBoxes().size(), 2u);
    EXPECT_EQ(backend().MessageBoxes()[0].text, kDiscardQuestion);
    EXPECT_TRUE(backend().MessageBoxes()[0].onTop) << "the always-on-top about box would hide it";
    EXPECT_FALSE(backend().MessageBoxes()[1].onTop);
}

TEST_F(CommandsTest, AnUnknownCommandDoesNothing) {
    HWND window = StartWindow();
    backend().ClearRecords();
    DispatchCommand(window, 12345);
    EXPECT_TRUE(backend().MessageBoxes().empty());
    EXPECT_TRUE(backend().Repaints().empty());
}

TEST_F(CommandsTest, ConfirmDiscardAsksOnlyWhenModifiedIsExactlyOne) {
    // A result of 0 lets the caller go on and 1 tells it to stop. A box that cannot be shown
    // counts as No, so unsaved work is kept.
    struct Case {
        INT modified;
        int answer;  // 0: no box expected; -1: the box cannot be shown
        INT result;
    } cases[] = {{0, 0, 0}, {2, 0, 0}, {1, IDYES, 0}, {1, IDNO, 1}, {1, -1, 1}};
    for (const Case& c : cases) {
        // Gives each row its own number: 0, 200, 106 for Yes (IDYES is 6), 107 for No (IDNO is 7)
        // and 99 for the refused box.
        SCOPED_TRACE(c.modified * 100 + c.answer);
        backend().ClearRecords();
        App.Modified = c.modified;
        if (c.answer > 0) backend().AnswerMessageBox(c.answer);
        if (c.answer < 0) backend().RefuseMessageBox();
        EXPECT_EQ(ConfirmDiscard(), c.result);
        // The question only reports the answer; even Yes leaves Modified as it was.
        EXPECT_EQ(App.Modified, c.modified);
        ASSERT_EQ(backend().MessageBoxes().size(), c.answer == 0 ? 0u : 1u);
        if (c.answer != 0) {
            const MessageBoxRecord& box = backend().MessageBoxes()[0];
            EXPECT_EQ(box.owner, nullptr);
            EXPECT_EQ(box.text, kDiscardQuestion);
            EXPECT_EQ(box.caption, "Lumatrove");
            EXPECT_EQ(box.type, MB_ICONWARNING | MB_YESNO);
        }
    }
}

// Both ways of ending ask first when the image is modified; No keeps the program running.
struct EndCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    bool useExitItem;
    INT modified;
};
class EndingTest : public QuietProgramTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndingTest, EndsWithCodeZeroAndAsksFirstWhenModified) {
    const EndCase& c = GetParam();
    auto end = [&] {
        if (c.useExitItem)
            backend().Command(MainWindow(), ID_FILE_EXIT);
        else
            backend().CloseBox(MainWindow());
    };
    Step([&] { SetModified(c.modified); });
    if (c.modified == 1) {
        Step([&] {
            backend().AnswerMessageBox(IDNO);
            end();
        });
        // This step is reached only if No kept the program running; the live window and the
        // unchanged Modified confirm it before the second attempt is answered with Yes.
        Step([&] {
            EXPECT_NE(MainWindow(), nullptr);
            EXPECT_EQ(App.Modified, 1);
            backend().AnswerMessageBox(IDYES);
            end();
        });
    } else {
        Step(end);
    }
    EXPECT_EQ(RunProgram(), 0);
    // A modified image gives two questions, one answered No and one Yes; an unmodified one gives
    // none.
    EXPECT_EQ(backend().MessageBoxes().size(), c.modified == 1 ? 2u : 0u);
    // A program that ended at the first attempt would leave the later step, and the checks inside
    // it, unrun. An empty queue rules that out.
    EXPECT_EQ(backend().PendingSteps(), 0u);
}

INSTANTIATE_TEST_SUITE_P(CloseAndExit, EndingTest,
                         ::testing::Values(EndCase{"ExitUnmodified", true, 0}, EndCase{"ExitModified", true, 1},
                                           EndCase{"CloseUnmodified", false, 0}, EndCase{"CloseModified", false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
