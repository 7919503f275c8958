// The nested modal loop, message boxes and the file dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/support/core_inspection.h"
#include "tests/support/headless_test.h"

using namespace win32;
using namespace support;

namespace {

// Runs blocking calls (message boxes, file dialogs and the modal loop itself) to their end by
// letting a headless back end play the user. Steps and answers go into the back end's script
// before the call, because the call consumes them while it waits. Afterwards the tests compare the
// return value, the log of messages that reached a window, and the back end's records of what was
// shown. The second fixture builds on the first and adds a filled-in dialog record whose buffer
// has guard bytes behind its stated size.
class ModalTest : public HeadlessTest {
protected:
    // Painting the new window once and then emptying the log keeps creation messages and the first
    // paint out of the results, so a later WM_PAINT comes from the test's own invalidation.
    HWND QuietWindow() {
        HWND h = CreateLoggedWindow();
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        log.clear();
        return h;
    }
};

TEST_F(ModalTest, AnUnownedBoxKeepsTheMainWindowPaintedTickingAndTakingInput) {
    HWND main = QuietWindow();
    SetTimer(main, 1, 100, nullptr);
    // The box has to stay open for the steps below to run: they execute inside MessageBoxA's
    // nested loop until the last one answers it.
    backend().LeaveMessageBoxOpen();
    backend().Then([&] { InvalidateRect(main, nullptr, FALSE); });
    backend().ThenAdvanceToNextTimer();
    backend().Then([&] { backend().Command(main, 40011); });
    backend().Then([&] { backend().AnswerOpenModal(IDOK); });

    EXPECT_EQ(MessageBoxA(nullptr, "ファイルが開かれていません", "ERROR", MB_OK), IDOK);
    EXPECT_EQ(MessagesOf(main, {WM_PAINT, WM_TIMER, WM_COMMAND}), (std::vector<UINT>{WM_PAINT, WM_TIMER, WM_COMMAND}));
    ASSERT_EQ(backend().MessageBoxes().size(), 1u);
    const MessageBoxRecord& box = backend().MessageBoxes()[0];
    EXPECT_EQ(box.text, "ファイルが開かれていません");
    EXPECT_EQ(box.caption, "ERROR");
    EXPECT_EQ(box.type, MB_OK);
    EXPECT_FALSE(box.ownerWasDisabled);
    EXPECT_FALSE(backend().HasOpenModal());
}

TEST_F(ModalTest, AnOwnedBoxDisablesItsOwnerWhichStillPaintsAndTicksButTakesNoInput) {
    HWND main = QuietWindow();
    HWND child = CreateWindowExA(0, "Logged", "", WS_CHILD, 0, 0, 5, 5, main, nullptr, nullptr, nullptr);
    SetTimer(main, 1, 100, nullptr);
    backend().LeaveMessageBoxOpen();
    backend().Then([&] {
        EXPECT_FALSE(IsWindowEnabled(main));
        backend().Command(main, 40011);
        InvalidateRect(main, nullptr, FALSE);
    });
    backend().ThenAdvanceToNextTimer();
    backend().Then([&] { backend().AnswerOpenModal(IDNO); });

    // The child is passed as owner, yet main is the window that gets disabled; disabling just the
    // child would leave main open to input behind the box.
    EXPECT_EQ(MessageBoxA(child, "保存エラー", "エラー", MB_ICONERROR), IDNO);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(backend().MessageBoxes()[0].ownerWasDisabled) << "a child's top-level window is the one disabled";
    // The two WM_ENABLE messages bracket the modal phase, off before the box and on after its
    // answer. WM_COMMAND is absent because input aimed at a disabled window is dropped.
    EXPECT_EQ(MessagesOf(main, {WM_PAINT, WM_TIMER, WM_COMMAND, WM_ENABLE}),
              (std::vector<UINT>{WM_ENABLE, WM_PAINT, WM_TIMER, WM_ENABLE}));
}

// The program's first paint waits in a modal loop before it paints: the paints and ticks that
// arrive meanwhile are served, and the first paint then finds nothing left to paint.
TEST_F(ModalTest, APaintThatOpensABoxIsServedAgainByTheNestedLoop) {
    bool shown = false;
    std::vector<RECT> painted;
    onMessage = [&](const Message& m) -> std::optional<LRESULT> {
        if (m.msg == WM_TIMER) InvalidateRect(m.hwnd, nullptr, FALSE);
        if (m.msg != WM_PAINT) return std::nullopt;
        if (!shown) {
            // Set before MessageBoxA, because the nested loop re-enters this handler before that
            // call returns; otherwise the nested paint would open a second box.
            shown = true;
            MessageBoxA(nullptr, "splash", "", MB_OK);
        }
        PAINTSTRUCT ps;
        BeginPaint(m.hwnd, &ps);
        // The nested paints get here first, as the outer one is still waiting in MessageBoxA:
        // entries 0 and 1 are nested, entry 2 is the outer paint.
        painted.push_back(ps.rcPaint);
        EndPaint(m.hwnd, &ps);
        return 0;
    };
    HWND main = CreateLoggedWindow(WS_OVERLAPPEDWINDOW);
    SetTimer(main, 1, 100, nullptr);
    ShowWindow(main, SW_SHOW);
    backend().LeaveMessageBoxOpen();
    backend().ThenAdvanceToNextTimer();
    backend().Then([&] { backend().AnswerOpenModal(IDOK); });
    UpdateWindow(main);

    ASSERT_EQ(painted.size(), 3u) << "the nested loop paints what is invalid, then the tick's repaint";
    EXPECT_EQ(painted[0].right, painted[1].right);
    EXPECT_EQ(painted[2].right, 0) << "the first paint resumes with nothing left to paint";
}

TEST_F(ModalTest, ABoxThatCannotBeShownReturnsZero) {
    HWND main = QuietWindow();
    backend().RefuseMessageBox();
    EXPECT_EQ(MessageBoxA(main, "x", "y", MB_YESNO), 0);
    // A box that fails must not leave its owner disabled, or the window would take no input with
    // nothing on screen to answer.
    EXPECT_TRUE(IsWindowEnabled(main));
    core::SetBackend(nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OK), 0);
    // Goes back before the last case, so that the stale owner is refused for its handle and not
    // for want of a back end.
    core::SetBackend(&backend());
    DestroyWindow(main);
    EXPECT_EQ(MessageBoxA(main, "x", "y", MB_OK), 0) << "a stale owner";
    // The one record is the refused box: the second call had no back end to record it, and the
    // stale owner is turned down before the back end is asked.
    EXPECT_EQ(backend().MessageBoxes().size(), 1u);
}

TEST_F(ModalTest, ABoxWithoutAnAnswerFailsTheTestNamingItsText) {
    struct Case {
        const char* name;
        std::function<void(HeadlessBackend&)> script;
        const char* expected;
    };
    const Case cases[] = {
        {"no scripted answer", [](HeadlessBackend&) {}, "no scripted answer"},
        {"left open with no step", [](HeadlessBackend& b) { b.LeaveMessageBoxOpen(); }, "waits for an answer"},
        {"an answer for a file dialog", [](HeadlessBackend& b) { b.CancelFileDialog(); }, "file dialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessBackend fresh;
        core::SetBackend(&fresh);
        c.script(fresh);
        try {
            MessageBoxA(nullptr, "画像は変更されています。", "Lumatrove", MB_YESNO);
            ADD_FAILURE() << "the box returned";
        } catch (const StuckError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("画像は変更されています。"), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
        // fresh dies at the end of this pass, so the global pointer must return to the fixture's
        // back end first or it would dangle.
        core::SetBackend(&backend());
    }
}

TEST_F(ModalTest, QuitInsideAModalLoopEndsItAndReachesTheOuterLoop) {
    QuietWindow();
    backend().LeaveMessageBoxOpen();
    backend().Then([] { PostQuitMessage(4); });
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OK), 0);
    EXPECT_FALSE(backend().HasOpenModal()) << "the back end was told the box is gone";
    MSG m;
    // The nested loop ends on the quit but must leave it for this loop. Were it swallowed, this
    // call would find nothing due and no step left, and throw StuckError.
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.wParam, 4u);
}

TEST_F(ModalTest, TheModalLoopAsksItsConditionBeforeEveryMessage) {
    HWND main = QuietWindow();
    for (int i = 0; i < 3; ++i) PostMessageA(main, WM_USER + i, 0, 0);
    int asked = 0;
    // The condition is asked, then one message is served. Asks 1 and 2 return false and let
    // WM_USER and WM_USER + 1 through; ask 3 returns true, so WM_USER + 2 stays undelivered. The
    // value written through r becomes the result.
    int result = core::user::RunModalLoop(main, [&](int* r) {
        EXPECT_FALSE(IsWindowEnabled(main));
        *r = 77;
        return ++asked == 3;
    });
    EXPECT_EQ(result, 77);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(MessagesOf(main, {WM_USER, WM_USER + 1, WM_USER + 2}), (std::vector<UINT>{WM_USER, WM_USER + 1}));
    EXPECT_TRUE(IsWindowEnabled(main));
}

// ---------------------------------------------------------------- file dialogs

constexpr char kFilter[] = "Bitmap ファイル(*.bmp;*.BMP)\0*.bmp;*.BMP\0全てのファイル(*.*)\0*.*\0";

class FileDialogTest : public ModalTest {
protected:
    void SetUp() override {
        ModalTest::SetUp();
        owner = QuietWindow();
        // The fill comes before the name is copied in, so that the eight bytes beyond nMaxFile
        // keep their '#' and reveal a write past the stated size.
        std::memset(buffer, '#', sizeof buffer);
        std::strcpy(buffer, "start.bmp");
        ofn = OPENFILENAMEA{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = kMaxFile;
        ofn.lpstrDefExt = "bmp";
        ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_OVERWRITEPROMPT;
    }
    std::string Existing(const std::string& name) {
        std::string path = folder() + "/" + name;
        std::ofstream(path) << "x";
        return path;
    }
    static constexpr DWORD kMaxFile = 64;
    HWND owner = nullptr;
    char buffer[kMaxFile + 8];
    OPENFILENAMEA ofn{};
};

TEST_F(FileDialogTest, TheRequestCarriesTheRecordAndTheOwnerIsDisabled) {
    std::string path = Existing("a.bmp");
    backend().AnswerFileDialog(path, 2);
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    ASSERT_EQ(backend().FileDialogs().size(), 1u);
    const FileDialogRecord& shown = backend().FileDialogs()[0];
    EXPECT_TRUE(shown.ownerWasDisabled);
    EXPECT_FALSE(shown.request.save);
    // The filter string holds label and pattern in turn, each closed by a NUL. The literal's own
    // terminator adds the empty string that ends the list.
    EXPECT_EQ(shown.request.filters, (std::vector<std::pair<std::string, std::string>>{
                                         {"Bitmap ファイル(*.bmp;*.BMP)", "*.bmp;*.BMP"}, {"全てのファイル(*.*)", "*.*"}}));
    EXPECT_EQ(shown.request.filterIndex, 1u);
    EXPECT_EQ(shown.request.initialPath, "start.bmp");
    EXPECT_EQ(shown.request.defaultExtension, "bmp");
    EXPECT_EQ(shown.request.maxFile, kMaxFile);
    EXPECT_EQ(shown.request.flags, ofn.Flags);
    EXPECT_EQ(shown.request.title, "開く") << "without a title of the record's the dialog has the platform's own";
    EXPECT_TRUE(IsWindowEnabled(owner));

    EXPECT_STREQ(buffer, path.c_str());
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    // Both offsets are zero-based indexes into the path. With a folder "/tmp/t", "/tmp/t/a.bmp"
    // has 12 characters: the name starts at 6 + 1 = 7 and the extension, after its dot, at 12 - 3
    // = 9.
    EXPECT_EQ(ofn.nFileOffset, folder().size() + 1);
    EXPECT_EQ(ofn.nFileExtension, path.size() - 3);
}

TEST_F(FileDialogTest, TheDefaultExtensionIsAddedToANameWithoutOneUnlessOpenFindsItAsTyped) {
    struct Case {
        bool save;
        std::string answer, expected;
    };
    std::string dotted = folder() + "/v1.0";
    // The dot in this folder's name must not pass for an extension; just the part after the last
    // slash counts, so "v1.0/new" still gets ".bmp".
    std::filesystem::create_directory(dotted);
    const std::string plain = Existing("plain");
    const Case cases[] = {
        {true, folder() + "/new", folder() + "/new.bmp"},
        {true, folder() + "/new.png", folder() + "/new.png"},
        {true, dotted + "/new", dotted + "/new.bmp"},
        {true, plain, plain + ".bmp"},
        {false, plain, plain},
        {false, Existing("other.bmp"), folder() + "/other.bmp"},
    };
    // Dropping the must-exist and overwrite flags keeps message boxes out of the table, whose
    // cases script a dialog answer and nothing else.
    ofn.Flags = OFN_EXPLORER;
    for (const Case& c : cases) {
        backend().AnswerFileDialog(c.answer);
        ASSERT_TRUE(c.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn)) << c.answer;
        EXPECT_EQ(std::string(buffer), c.expected);
        EXPECT_EQ(ofn.nFilterIndex, 1u) << "no choice keeps the index";
    }
}

TEST_F(FileDialogTest, CancelLeavesTheBufferAlone) {
    backend().CancelFileDialog();
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(buffer, "start.bmp");
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(FileDialogTest, AnExistingFileIsOverwrittenOnlyAfterYes) {
    std::string path = Existing("old.bmp");
    // A single save call uses up all four answers: path, No, the dialog again with the path, Yes.
    // Their order here is the order in which they are asked for.
    backend().AnswerFileDialog(path);
    backend().AnswerMessageBox(IDNO);
    backend().AnswerFileDialog(path);
    backend().AnswerMessageBox(IDYES);
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(backend().FileDialogs().size(), 2u) << "No shows the dialog again";
    ASSERT_EQ(backend().MessageBoxes().size(), 2u);
    const MessageBoxRecord& question = backend().MessageBoxes()[0];
    EXPECT_EQ(question.text, path + " は既に存在します。\n上書きしますか？");
    EXPECT_EQ(question.owner, owner);
    EXPECT_TRUE(question.ownerWasDisabled);
    // The low four bits hold the button set; masking them out ignores icon and default-button
    // flags.
    EXPECT_EQ(question.type & 0xF, MB_YESNO);
    EXPECT_STREQ(buffer, path.c_str());
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(FileDialogTest, APathTooLongForTheBufferIsRefusedAndNeverTruncated) {
    std::string tooLong = folder() + "/" + std::string(kMaxFile, 'n') + ".bmp";
    std::string fits = folder() + "/ok.bmp";
    backend().AnswerFileDialog(tooLong);
    backend().AnswerMessageBox(IDOK);
    backend().AnswerFileDialog(fits);
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    ASSERT_EQ(backend().MessageBoxes().size(), 1u);
    EXPECT_EQ(backend().MessageBoxes()[0].text, "ファイル名が長すぎます。");
    EXPECT_EQ(backend().FileDialogs().size(), 2u);
    EXPECT_EQ(backend().FileDialogs()[1].request.initialPath, tooLong) << "the dialog comes back with what was typed";
    EXPECT_STREQ(buffer, fits.c_str());
    for (std::size_t i = kMaxFile; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;

    // Builds 63 characters whatever the folder's length: with 20 for the folder, 20 + 1 slash + 41
    // letters + 1 dot, and the NUL makes 64. The folder's path must stay short, since the unsigned
    // subtraction would wrap beyond 61. The closing dot also keeps the default extension off.
    std::string exact = folder() + "/" + std::string(kMaxFile - folder().size() - 3, 'e') + ".";
    backend().AnswerFileDialog(exact);
    ASSERT_TRUE(GetSaveFileNameA(&ofn)) << "a path of nMaxFile bytes with its NUL fits";
    EXPECT_EQ(std::strlen(buffer) + 1, kMaxFile);
    EXPECT_EQ(ofn.nFileExtension, 0) << "a name ending in a dot";
}

TEST_F(FileDialogTest, OpenInsistsOnAnExistingFileAndSaveDoesNot) {
    std::string missing = folder() + "/missing.bmp";
    std::string present = Existing("present.bmp");
    backend().AnswerFileDialog(missing);
    backend().AnswerMessageBox(IDOK);
    backend().AnswerFileDialog(present);
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    ASSERT_EQ(backend().MessageBoxes().size(), 1u);
    EXPECT_NE(backend().MessageBoxes()[0].text.find(missing), std::string::npos);
    EXPECT_STREQ(buffer, present.c_str());

    // Clears the box shown by the open call, so that the check below speaks for the save call
    // alone.
    backend().ClearRecords();
    backend().AnswerFileDialog(missing);
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_TRUE(backend().MessageBoxes().empty());
}

TEST_F(FileDialogTest, AWrongRecordSizeOrBufferShowsNoDialog) {
    OPENFILENAMEA wrong = ofn;
    wrong.lStructSize = 76;
    EXPECT_FALSE(GetOpenFileNameA(&wrong));
    // Starting again from the valid record leaves one wrong field per call, so a refusal can be
    // put down to that field.
    wrong = ofn;
    wrong.lpstrFile = nullptr;
    EXPECT_FALSE(GetSaveFileNameA(&wrong));
    wrong = ofn;
    wrong.nMaxFile = 0;
    EXPECT_FALSE(GetSaveFileNameA(&wrong));
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
    EXPECT_TRUE(backend().FileDialogs().empty());
}

}  // namespace
