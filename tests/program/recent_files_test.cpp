// The recent list: its rotation in the store and the popup built from it at start-up.
#include <gtest/gtest.h>

#include <string>

#include "app/shell.h"
#include "program/commands.h"
#include "storage/recent_files.h"
#include "storage/settings_store.h"
#include "tests/support/lock_holder.h"
#include "tests/support/program.h"

using namespace win32;

using namespace support;

namespace {

// Checks the recent list in its two forms: the values LastFile1, LastFile2 and so on in the store,
// and the popup in the File menu built from them. Stored and Store reach the values directly,
// while PushRecentFile or a real open or save moves them along. A test that wants entries at
// start-up stores them before StartWindow, because the popup is first filled then. Slots count
// from 1 in the store but from 0 in App.RecentPaths.
class RecentFilesTest : public ProgramTest {
protected:
    // Switches to the recent root for the read and back to the settings root afterwards, so the
    // calls that follow find the root they expect. A missing value reads as an empty string.
    std::string Stored(int n) {
        OpenSettingsRoot(kRecentRoot);
        char buffer[kPathBytes];
        ReadSettingString("LastFile", ("LastFile" + std::to_string(n)).c_str(), "", buffer, sizeof buffer);
        OpenSettingsRoot(kSettingsRoot);
        return buffer;
    }
    void Store(int n, const std::string& path) {
        OpenSettingsRoot(kRecentRoot);
        WriteSettingString("LastFile", ("LastFile" + std::to_string(n)).c_str(), path.c_str());
    }
    // Finds the popup by its text, since a submenu has no command id to search for. Returns null
    // if no entry matches.
    HMENU RecentPopup(HWND window) {
        HMENU file = GetSubMenu(GetMenu(window), 0);
        for (int i = 0; i < GetMenuItemCount(file); ++i) {
            char text[64];
            if (GetSubMenu(file, i) && GetMenuStringA(file, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION) > 0 &&
                std::string(text) == "最近使ったファイル")
                return GetSubMenu(file, i);
        }
        return nullptr;
    }
    // A path of exactly n bytes.
    std::string PathOfLength(std::size_t n) {
        // Prefix and extension take 9 bytes and the rest is filled with p: for 63 that is 5 + 54 +
        // 4. A length below 9 would wrap around, as the type is unsigned.
        std::string p = "/tmp/";
        p += std::string(n - p.size() - 4, 'p');
        return p + ".bmp";
    }
};

// A repeated path is not merged with its earlier entry: the second opening of /a.bmp goes into
// slot 1 and pushes /b.bmp to 2 and the first /a.bmp to 3.
TEST_F(RecentFilesTest, OpeningAThenBThenAKeepsEveryOpeningInOrder) {
    OpenSettingsRoot(kSettingsRoot);
    for (const char* p : {"/a.bmp", "/b.bmp", "/a.bmp"}) PushRecentFile(p);
    EXPECT_EQ(Stored(1), "/a.bmp");
    EXPECT_EQ(Stored(2), "/b.bmp");
    EXPECT_EQ(Stored(3), "/a.bmp");
    EXPECT_EQ(Stored(4), "");
}

TEST_F(RecentFilesTest, PathsUpToTheBufferSizeSurviveTheRotation) {
    OpenSettingsRoot(kSettingsRoot);
    for (std::size_t length : {63u, 64u, 255u}) {
        SCOPED_TRACE(length);
        std::string path = PathOfLength(length);
        PushRecentFile(path.c_str());
        // The second push moves the path from slot 1 to slot 2, which is the step that has to read
        // it back whole.
        PushRecentFile("/x.bmp");
        EXPECT_EQ(Stored(2), path);
    }
    PushRecentFile(PathOfLength(256).c_str());  // does not fit a path buffer
    PushRecentFile("/y.bmp");
    // The 256 byte path needs one byte more for its terminator than the buffer has. Slot 2 ends up
    // empty, not holding a shortened path that names another file.
    EXPECT_EQ(Stored(2), "");
}

TEST_F(RecentFilesTest, AFirstStartShowsAnEmptyPopupInPlaceOfThePlaceholder) {
    HWND window = StartWindow();
    HMENU popup = RecentPopup(window);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetMenuItemCount(popup), 0);
    EXPECT_EQ(GetMenuState(GetMenu(window), ID_FILE_RECENT, MF_BYCOMMAND), 0xFFFFFFFFu);  // placeholder gone
}

TEST_F(RecentFilesTest, EachItemSendsTheCommandOfItsStoredValue) {
    // Slot 2 is left empty on purpose: the popup skips it, yet its second item must still carry
    // the command of slot 3 and not that of its position.
    Store(1, "/first.bmp");
    Store(3, "/third.bmp");
    HWND window = StartWindow();
    HMENU popup = RecentPopup(window);
    ASSERT_EQ(GetMenuItemCount(popup), 2);
    EXPECT_EQ(GetMenuItemID(popup, 0), ID_RECENT_FILE1);
    EXPECT_EQ(GetMenuItemID(popup, 1), ID_RECENT_FILE3);
    char text[64];
    GetMenuStringA(popup, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "/third.bmp");
    EXPECT_STREQ(App.RecentPaths[2], "/third.bmp");
    EXPECT_STREQ(App.RecentPaths[1], "");
}

TEST_F(RecentFilesTest, TheMenuFollowsTheListAsFilesAreOpenedAndSaved) {
    Store(1, "/old.bmp");
    HWND window = StartWindow();
    WriteBmp24(PathInTemp("a.bmp"), SolidImage(2, 2, 0));
    OpenThroughDialog(window, PathInTemp("a.bmp"));
    HMENU popup = RecentPopup(window);
    ASSERT_EQ(GetMenuItemCount(popup), 2) << "a file opened now is offered at once";
    char text[kPathBytes];
    GetMenuStringA(popup, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ(std::string(text), PathInTemp("a.bmp"));
    // The old entry moved down one slot, and its command id moved with it.
    EXPECT_EQ(GetMenuItemID(popup, 1), ID_RECENT_FILE2);
    EXPECT_STREQ(App.RecentPaths[0], PathInTemp("a.bmp").c_str());
    EXPECT_STREQ(App.RecentPaths[1], "/old.bmp");
    EXPECT_EQ(Stored(1), PathInTemp("a.bmp"));

    backend().AnswerFileDialog(PathInTemp("b.bmp"));
    DispatchCommand(window, ID_FILE_SAVE);
    // The same popup handle is used again, so the menu has to be refilled in place and not
    // replaced by a new one.
    ASSERT_EQ(GetMenuItemCount(popup), 3) << "a file saved under a new name joins the list";
    GetMenuStringA(popup, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ(std::string(text), PathInTemp("b.bmp"));
    // After the save the order is b.bmp, a.bmp, /old.bmp.
    DispatchCommand(window, ID_RECENT_FILE2);  // the entry now holds a.bmp
    EXPECT_STREQ(App.CurrentPath, PathInTemp("a.bmp").c_str());
}

TEST_F(RecentFilesTest, AnotherInstanceStuckWithTheStoresLockDelaysAnOpenButDoesNotStopIt) {
    HWND window = StartWindow();
    WriteBmp24(PathInTemp("a.bmp"), SolidImage(2, 2, 0x123456));
    // Stored before the lock is taken, since a write would fail while it is held.
    Store(1, "/old.bmp");
    {
        LockHolder stuck(folder() + "/.config/lumatrove/registry.reg.lock");
        // If the lock were not really held, the rest of this block would prove nothing.
        ASSERT_TRUE(stuck.held());
        OpenThroughDialog(window, PathInTemp("a.bmp"));
        EXPECT_EQ(App.ImageLoaded, 1);
        EXPECT_EQ(ImageShown().pixels, SolidImage(2, 2, 0x123456).pixels);
        EXPECT_TRUE(backend().MessageBoxes().empty()) << "a failed registry write is silent";
        // Reading still works under the lock and shows that the failed write left the old entry
        // where it was.
        EXPECT_EQ(Stored(1), "/old.bmp");
    }
    // The holder is gone at the end of the block, so the same open now reaches the store.
    OpenThroughDialog(window, PathInTemp("a.bmp"));
    EXPECT_EQ(Stored(1), PathInTemp("a.bmp"));
    // The old entry moved only one slot, so the failed attempt added nothing.
    EXPECT_EQ(Stored(2), "/old.bmp");
}

}  // namespace
