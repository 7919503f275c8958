// Menus built from templates and edited by command or position, and accelerator tables.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_test.h"

using namespace win32;
using namespace support;

namespace {

// A File menu in the shape the program's has: commands, a placeholder, separators and a nested popup.
const MenuItemTemplate kExtract[] = {
    {MF_STRING, 41, "赤", nullptr, 0},
    {MF_STRING, 42, "緑", nullptr, 0},
};
// Positions and commands overlap in number and must not be mixed up: position 4 here is the nested
// popup, while command 4 is the last entry at position 5. The tests index these rows directly, so
// adding or moving one shifts their expectations, and the count 6 in kBar has to follow.
const MenuItemTemplate kFile[] = {
    {MF_STRING, 1, "開く(&O)\tCtrl + O", nullptr, 0},
    {MF_STRING, 2, "保存(&S)\tCtrl + S", nullptr, 0},
    {MF_STRING, 40, "最近使ったファイル", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_POPUP, 0, "抽出", kExtract, 2},
    {MF_STRING | MF_GRAYED, 4, "終了", nullptr, 0},
};
const MenuItemTemplate kBar[] = {
    {MF_POPUP, 0, "ファイル(&F)", kFile, 6},
    {MF_STRING, 9, "ヘルプ", nullptr, 0},
};
const MenuTemplate kMenus[] = {{101, kBar, 2}};
// Commands 3 and 5 have no entry in the menu templates, so a key can send a command that no menu
// item carries.
const ACCEL kKeys[] = {
    {FVIRTKEY | FNOINVERT | FCONTROL, 'O', 1},
    {FVIRTKEY | FNOINVERT, VK_F3, 3},
    {FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT, 'S', 5},
};
const AcceleratorTable kAccelerators[] = {{113, kKeys, 3}};
const ResourceScript kScript{kMenus, 1, kAccelerators, 1, nullptr, 0, nullptr, 0};

class MenuTest : public HeadlessTest {
protected:
    // A failed ASSERT here makes gtest skip the test body, so tests may use bar without checking
    // it again.
    void SetUp() override {
        HeadlessTest::SetUp();
        instance = CreateModuleInstance(&kScript);
        bar = LoadMenuA(instance, MAKEINTRESOURCEA(101));
        ASSERT_NE(bar, nullptr);
        // The popup belongs to bar and dies with it, so file must not be used as a live menu once
        // bar has been destroyed.
        file = GetSubMenu(bar, 0);
    }
    // Reads the labels in position order. A destroyed menu has a count of -1, so the loop never
    // runs and the result is empty. A separator is expected to read as "".
    std::vector<std::string> Texts(HMENU menu) {
        std::vector<std::string> texts;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[64];
            GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            texts.emplace_back(text);
        }
        return texts;
    }
    HINSTANCE instance = nullptr;
    HMENU bar = nullptr;
    HMENU file = nullptr;
};

TEST_F(MenuTest, ATemplateBuildsPopupsItemsSeparatorsAndStates) {
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu) << "a popup has no command";
    EXPECT_EQ(GetMenuItemID(bar, 1), 9u);
    EXPECT_EQ(Texts(file), (std::vector<std::string>{"開く(&O)\tCtrl + O", "保存(&S)\tCtrl + S", "最近使ったファイル", "",
                                                     "抽出", "終了"}));
    EXPECT_EQ(GetMenuState(file, 3, MF_BYPOSITION), MF_SEPARATOR);
    // For a popup the item count sits in the second byte of the state: two children give 0x200,
    // and with MF_POPUP (0x10) the whole value is 0x210.
    EXPECT_EQ(GetMenuState(file, 4, MF_BYPOSITION), (2u << 8) | MF_POPUP);
    EXPECT_EQ(GetMenuState(bar, 4, MF_BYCOMMAND), MF_GRAYED) << "found by command through the popups";
    EXPECT_EQ(GetMenuState(bar, 99, MF_BYCOMMAND), 0xFFFFFFFFu);
    EXPECT_EQ(LoadMenuA(instance, MAKEINTRESOURCEA(102)), nullptr);
    EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCEA(101)), nullptr);
}

TEST_F(MenuTest, InsertByCommandGoesBeforeTheItemInThePopupThatHoldsIt) {
    HMENU recent = CreateMenu();
    AppendMenuA(recent, MF_STRING, 21001, "/tmp/a.bmp");
    // The insert must come before the delete, because item 40 marks the place. The search starts
    // at bar, yet the new popup lands in file, just ahead of the placeholder.
    ASSERT_TRUE(InsertMenuA(bar, 40, MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "最近使ったファイル"));
    ASSERT_TRUE(DeleteMenu(bar, 40, MF_BYCOMMAND));
    EXPECT_EQ(Texts(file), (std::vector<std::string>{"開く(&O)\tCtrl + O", "保存(&S)\tCtrl + S", "最近使ったファイル", "",
                                                     "抽出", "終了"}));
    // The popup reuses the placeholder's label, so the list of texts looks the same as before the
    // swap. The handle at position 2 is what proves the replacement.
    EXPECT_EQ(GetSubMenu(file, 2), recent);
    EXPECT_EQ(GetMenuItemID(recent, 0), 21001u);
    EXPECT_EQ(GetMenuState(bar, 40, MF_BYCOMMAND), 0xFFFFFFFFu) << "the placeholder is gone";

    // Item 42 is second in the nested popup, two levels below bar, so 43 goes between 41 and 42.
    ASSERT_TRUE(InsertMenuA(bar, 42, MF_BYCOMMAND | MF_STRING, 43, "青"));
    EXPECT_EQ(Texts(GetSubMenu(file, 4)), (std::vector<std::string>{"赤", "青", "緑"}));
    ASSERT_TRUE(InsertMenuA(file, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    // Position 0xFFFFFFFF means the end of the menu, not an index out of range.
    ASSERT_TRUE(InsertMenuA(file, 0xFFFFFFFF, MF_BYPOSITION | MF_STRING, 7, "末尾"));
    EXPECT_EQ(GetMenuItemID(file, 0), 0u);
    EXPECT_EQ(Texts(file).back(), "末尾");
    EXPECT_FALSE(InsertMenuA(bar, 77, MF_BYCOMMAND | MF_STRING, 8, "x")) << "no item 77";
}

TEST_F(MenuTest, DeletingAPopupDestroysItAndPopupsCannotContainThemselves) {
    // The handle has to be fetched before the delete, since afterwards no parent leads to it.
    HMENU extract = GetSubMenu(file, 4);
    ASSERT_TRUE(DeleteMenu(file, 4, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(extract), -1) << "the removed popup is destroyed";
    EXPECT_FALSE(DeleteMenu(bar, 41, MF_BYCOMMAND));
    // bar already holds file, so accepting this would close a ring of bar, file and bar again.
    EXPECT_FALSE(AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(bar), "loop"));
    EXPECT_FALSE(AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(extract), "stale"));
    EXPECT_FALSE(AppendMenuA(nullptr, MF_STRING, 1, "x"));
    ASSERT_TRUE(DestroyMenu(bar));
    // Destruction runs down the tree, so the popup's handle is dead too.
    EXPECT_EQ(GetMenuItemCount(file), -1);
    EXPECT_FALSE(DestroyMenu(bar));
}

TEST_F(MenuTest, EnableMenuItemReturnsThePreviousState) {
    struct Step {
        UINT item, flags;
        UINT expected;
    };
    // The steps share one menu and run in order, each seeing what the earlier ones left. Item 41
    // goes from enabled to grayed, stays grayed, then is enabled again, giving previous states of
    // enabled, grayed and grayed. Position 1 of bar is command 9, not command 1, and position 9 is
    // past its two items.
    const Step steps[] = {
        {41, MF_BYCOMMAND | MF_GRAYED, MF_ENABLED},
        {41, MF_BYCOMMAND | MF_GRAYED, MF_GRAYED},
        {41, MF_BYCOMMAND | MF_ENABLED, MF_GRAYED},
        {4, MF_BYCOMMAND | MF_ENABLED, MF_GRAYED},
        {1, MF_BYPOSITION | MF_DISABLED, MF_ENABLED},
        {99, MF_BYCOMMAND | MF_GRAYED, 0xFFFFFFFF},
        {9, MF_BYPOSITION | MF_GRAYED, 0xFFFFFFFF},
    };
    // EnableMenuItem returns a signed value, so the cast turns its -1 for a missing item into the
    // 0xFFFFFFFF in the table.
    for (const Step& s : steps)
        EXPECT_EQ(static_cast<UINT>(EnableMenuItem(bar, s.item, s.flags)), s.expected)
            << s.item;
    EXPECT_EQ(GetMenuState(bar, 9, MF_BYCOMMAND), MF_DISABLED);
    EXPECT_EQ(GetMenuState(bar, 4, MF_BYCOMMAND), 0u);
}

TEST_F(MenuTest, MenuStringsAreCutSafelyAndMeasuredWithoutABuffer) {
    // With no buffer the result is the full length in bytes, and this single character takes three
    // in UTF-8.
    EXPECT_EQ(GetMenuStringA(bar, 41, nullptr, 0, MF_BYCOMMAND), 3);
    // The filler exposes a missing terminator: a limit of 4 leaves room for three bytes and the
    // zero, and without that zero the text would read on into a '#'.
    char small[5] = "####";
    EXPECT_EQ(GetMenuStringA(bar, 1, small, 4, MF_BYCOMMAND), 3);
    EXPECT_STREQ(small, "開");
    EXPECT_EQ(GetMenuStringA(bar, 99, small, 4, MF_BYCOMMAND), 0);
}

TEST_F(MenuTest, AWindowShowsItsClassMenuAndTheBackEndHearsOfChanges) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszMenuName = MAKEINTRESOURCEA(101);
    wc.lpszClassName = "WithMenu";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    // The menu argument is null, so the window falls back on the menu named by its class.
    HWND h = CreateWindowExA(0, "WithMenu", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    HMENU menu = GetMenu(h);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu, bar) << "each window loads its own";
    // Clears whatever creating the window recorded, so the check below counts just the three calls
    // that follow.
    backend().ClearRecords();

    EnableMenuItem(menu, 42, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(menu, 42, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(bar, 42, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_EQ(backend().MenuChanges(), std::vector<HWND>{h}) << "only a real change of a shown menu counts";

    RECT before, after;
    GetClientRect(h, &before);
    ASSERT_TRUE(SetMenu(h, nullptr));
    GetClientRect(h, &after);
    // Without a menu bar, its 20 pixels of height go back to the client area.
    EXPECT_EQ(after.bottom - before.bottom, 20);
    EXPECT_EQ(GetMenu(h), nullptr);
    DestroyWindow(h);
    EXPECT_EQ(GetMenuItemCount(menu), GetMenuItemCount(bar)) << "a detached menu outlives the window";
}

// The counterpart of the detached menu above: one still attached when its window is destroyed goes
// with it, popups included.
TEST_F(MenuTest, DestroyingAWindowDestroysTheMenuItShows) {
    HWND h = CreateLoggedWindow();
    SetMenu(h, bar);
    DestroyWindow(h);
    EXPECT_EQ(GetMenuItemCount(bar), -1);
    EXPECT_EQ(GetMenuItemCount(file), -1);
}

// ---------------------------------------------------------------- accelerators

TEST_F(MenuTest, AcceleratorsMatchTheKeyWithExactlyItsModifiers) {
    HACCEL keys = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(113));
    ASSERT_NE(keys, nullptr);
    // Loading the same table twice yields the same handle, not a second copy.
    EXPECT_EQ(LoadAcceleratorsA(instance, MAKEINTRESOURCEA(113)), keys);
    EXPECT_EQ(LoadAcceleratorsA(instance, MAKEINTRESOURCEA(114)), nullptr);

    struct Case {
        WORD vk;
        bool ctrl, shift, alt;
        int command;  // 0: no command
    };
    const Case cases[] = {
        {'O', true, false, false, 1},  {'O', false, false, false, 0}, {'O', true, true, false, 0},
        {'O', true, false, true, 0},   {VK_F3, false, false, false, 3}, {VK_F3, true, false, false, 0},
        {VK_F3, false, true, false, 0}, {'S', true, true, false, 5},   {'S', true, false, false, 0},
    };
    HWND h = CreateLoggedWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vk << " ctrl " << c.ctrl << " shift " << c.shift << " alt " << c.alt);
        // The log is emptied for each case, or a command from an earlier key would be counted
        // again.
        log.clear();
        backend().KeyDown(h, c.vk, c.ctrl, c.shift, c.alt);
        PumpUntilIdle(keys);
        std::vector<WPARAM> commands;
        for (const Message& m : log)
            if (m.msg == WM_COMMAND) commands.push_back(m.wParam);
        // The high word 1 marks a command that came from an accelerator, where a menu choice has
        // 0. Ctrl+O therefore arrives as 0x00010001.
        if (c.command)
            EXPECT_EQ(commands, std::vector<WPARAM>{MAKEWPARAM(static_cast<WORD>(c.command), 1)});
        else
            EXPECT_TRUE(commands.empty());
    }
}

TEST_F(MenuTest, TranslationNeedsATableAKeyMessageAndAWindow) {
    HACCEL keys = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(113));
    HWND h = CreateLoggedWindow();
    // F3 is bound without modifiers, so the message alone is enough and no Ctrl or Shift state has
    // to be set up.
    MSG f3{h, WM_KEYDOWN, VK_F3, 0, 0, {}};
    MSG up{h, WM_KEYUP, VK_F3, 0, 0, {}};
    EXPECT_EQ(TranslateAcceleratorA(h, nullptr, &f3), 0);
    EXPECT_EQ(TranslateAcceleratorA(h, keys, nullptr), 0);
    EXPECT_EQ(TranslateAcceleratorA(h, keys, &up), 0);
    EXPECT_EQ(TranslateAcceleratorA(nullptr, keys, &f3), 0);
    // The same table, message and window succeed together, which shows that each zero above came
    // from the one argument that was changed.
    EXPECT_EQ(TranslateAcceleratorA(h, keys, &f3), 1);
}

}  // namespace
