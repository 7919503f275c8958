// Modal dialogs from templates, and the controls they are built of.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/core_inspection.h"
#include "tests/support/headless_test.h"

using namespace win32;
using namespace support;

namespace {

// Runs modal dialogs from in-memory templates against the headless back end and checks the
// results, the messages and the control states. Showing a dialog blocks until it ends, so a test
// first queues what is to happen: an action for when the dialog opens, then further steps, usually
// closing with a Cancel command. RecordingProc stores each message it gets in g_received and
// either asks g_answer or ends the dialog on a push button's command. Once the call has returned
// the windows are gone, so control states are read inside the queued steps and only recorded data
// afterwards.
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
// Has no WS_VISIBLE, since the dialog appears only after its initialisation, and no WS_CAPTION. A
// template that adds no caption has a client area as large as its window, which the pixel checks
// on kForm count on.
constexpr DWORD kPopup = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
// The templates use this face at size 9, for which the back end reports base units of 6 by 13. The
// pixel figures in the dialog unit test rest on that pair.
constexpr const char* kFont = "ＭＳ Ｐゴシック";

constexpr WORD kForm = 201;
constexpr WORD kPlain = 202;
constexpr WORD kBroken = 203;
constexpr WORD kLeadingRadios = 204;

constexpr int kGo = 7;  // the default push button, deliberately not IDOK
constexpr int kHidden = 30;
constexpr int kDisabled = 31;
constexpr int kSlider = 40;
constexpr int kSpin = 50;
constexpr int kCheck = 20;

// The order is part of the tests. The hidden and the disabled tab stop come before kGo, so they
// have to be skipped, and items 2 and 13 are looked up by index. WS_GROUP on the group box, the
// label and the check box splits the radio buttons into 11 and 12, and 13 and 14.
const DialogItemTemplate kFormItems[] = {
    {WC_BUTTONA, "隠し", kHidden, WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 4, 40, 14},
    {WC_BUTTONA, "無効", kDisabled, kShown | WS_DISABLED | BS_PUSHBUTTON | WS_TABSTOP, 0, 50, 4, 40, 14},
    {WC_BUTTONA, "実行", kGo, kShown | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 4, 100, 50, 14},
    {WC_BUTTONA, "OK", IDOK, kShown | BS_PUSHBUTTON | WS_TABSTOP, 0, 60, 100, 50, 14},
    {WC_BUTTONA, "ｷｬﾝｾﾙ", IDCANCEL, kShown | BS_PUSHBUTTON, 0, 116, 100, 50, 14},
    {WC_BUTTONA, "速さ", -1, kShown | BS_GROUPBOX | WS_GROUP, 0, 4, 20, 190, 30},
    {WC_BUTTONA, "速い", 11, kShown | BS_AUTORADIOBUTTON, 0, 10, 30, 40, 12},
    {WC_BUTTONA, "遅い", 12, kShown | BS_AUTORADIOBUTTON, 0, 60, 30, 40, 12},
    {WC_STATICA, "範囲", -1, kShown | SS_LEFT | WS_GROUP, 0, 4, 54, 30, 10},
    {WC_BUTTONA, "選択範囲", 13, kShown | BS_AUTORADIOBUTTON, 0, 40, 54, 40, 12},
    {WC_BUTTONA, "全体", 14, kShown | BS_AUTORADIOBUTTON, 0, 90, 54, 40, 12},
    {WC_BUTTONA, "背景", kCheck, kShown | BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 0, 4, 68, 100, 12},
    {TRACKBAR_CLASSA, "", kSlider, kShown | TBS_HORZ | WS_TABSTOP, 0, 43, 39, 122, 18},
    {UPDOWN_CLASSA, "Spin1", kSpin, kShown | UDS_ARROWKEYS, 0, 180, 100, 10, 14},
};

// Neither a default button nor a Cancel button is present, so Enter and Esc have to fall back on
// IDOK and IDCANCEL.
const DialogItemTemplate kPlainItems[] = {
    {WC_BUTTONA, "OK", IDOK, kShown | BS_PUSHBUTTON, 0, 10, 10, 40, 14},
    {WC_STATICA, "説明", -1, kShown | SS_LEFT, 0, 10, 30, 40, 10},
};

// A valid item stands before the unknown class, so the failure must not leave a half-built dialog
// behind.
const DialogItemTemplate kBrokenItems[] = {
    {WC_BUTTONA, "OK", IDOK, kShown | BS_PUSHBUTTON, 0, 10, 10, 40, 14},
    {"NoSuchControl", "", 5, kShown, 0, 10, 30, 40, 10},
};

// No WS_GROUP comes before 61 and 62, so their group begins at the dialog's first control. The
// label's WS_GROUP puts 63 in a group of its own.
const DialogItemTemplate kLeadingRadioItems[] = {
    {WC_BUTTONA, "一", 61, kShown | BS_AUTORADIOBUTTON, 0, 4, 4, 40, 12},
    {WC_BUTTONA, "二", 62, kShown | BS_AUTORADIOBUTTON, 0, 4, 20, 40, 12},
    {WC_STATICA, "-", -1, kShown | WS_GROUP, 0, 4, 36, 40, 10},
    {WC_BUTTONA, "三", 63, kShown | BS_AUTORADIOBUTTON, 0, 4, 50, 40, 12},
};

// With base units of 6 by 13, kForm's 200 x 120 units are 300 x 195 pixels, and kPlain's 100 x 50
// units are 150 x 81.
const DialogTemplate kTemplates[] = {
    {kForm, true, kPopup | DS_CENTER, 0, 0, 0, 200, 120, "", 9, kFont, kFormItems, std::size(kFormItems)},
    {kPlain, false, kPopup | WS_CAPTION | WS_SYSMENU, 0, 10, 20, 100, 50, "設定", 9, kFont, kPlainItems,
     std::size(kPlainItems)},
    {kBroken, false, kPopup, 0, 0, 0, 100, 50, "", 9, kFont, kBrokenItems, std::size(kBrokenItems)},
    {kLeadingRadios, false, kPopup, 0, 0, 0, 100, 70, "", 9, kFont, kLeadingRadioItems, std::size(kLeadingRadioItems)},
};

const ResourceScript kScript{nullptr, 0, nullptr, 0, kTemplates, std::size(kTemplates), nullptr, 0};

struct Received {
    HWND dialog;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// What the dialog procedure saw; it ends its dialog with the id of any push-button command.
std::vector<Received> g_received;
// When set, it decides every answer and the default handling of push buttons does not run; the
// message is recorded either way.
std::function<INT_PTR(const Received&)> g_answer;

// Works on a local copy of the message: g_answer may open another dialog, whose messages append to
// g_received and can move its elements, so a reference into the vector would not last. Commands
// from radio buttons and check boxes return FALSE and leave the dialog open.
INT_PTR RecordingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    Received r{dialog, msg, wParam, lParam};
    g_received.push_back(r);
    if (g_answer) return g_answer(r);
    if (msg != WM_COMMAND) return FALSE;
    int id = LOWORD(wParam);
    if (id != IDOK && id != IDCANCEL && id != kGo && id != kHidden && id != kDisabled) return FALSE;
    EndDialog(dialog, id);
    return TRUE;
}

class DialogsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        instance_ = CreateModuleInstance(&kScript);
        g_received.clear();
        g_answer = nullptr;
    }
    // The stored function may refer to locals of the test body, which are gone by now, so it is
    // dropped before the base class tears down and messages can still arrive.
    void TearDown() override {
        g_answer = nullptr;
        HeadlessTest::TearDown();
    }

    // Returns only when the dialog has ended, with the value given to EndDialog, or -1 if it could
    // not be shown. Queue the actions before calling it.
    INT_PTR Show(WORD id, HWND owner = nullptr, LPARAM param = 0) {
        return DialogBoxParamA(instance_, MAKEINTRESOURCEA(id), owner, RecordingProc, param);
    }
    // The commands the dialog procedure received: (id, notification code).
    std::vector<std::pair<int, int>> Commands() const {
        // The id goes through SHORT because the low word is unsigned: an id of -1 arrives as 65535
        // and would not compare equal otherwise.
        std::vector<std::pair<int, int>> result;
        for (const Received& r : g_received)
            if (r.msg == WM_COMMAND) result.emplace_back(static_cast<SHORT>(LOWORD(r.wParam)), HIWORD(r.wParam));
        return result;
    }
    std::vector<Received> ReceivedOf(UINT msg) const {
        std::vector<Received> result;
        for (const Received& r : g_received)
            if (r.msg == msg) result.push_back(r);
        return result;
    }
    // Leaves the dialog through the Cancel command once the steps before have run.
    void ThenCancel() {
        // The dialog is looked up when the step runs and not when it is queued, since at that
        // point it does not exist yet. Steps run in the order they were added, so call this last.
        backend().Then([this] { SendMessageA(backend().Dialogs().back().dialog, WM_COMMAND, IDCANCEL, 0); });
    }

    HINSTANCE instance_ = nullptr;
};

using Pairs = std::vector<std::pair<int, int>>;

TEST_F(DialogsTest, InitDialogComesOnceEveryControlExistsAndOffersTheFirstUsableTabStop) {
    struct Seen {
        std::vector<std::string> texts;
        HWND go = nullptr;
        bool visible = true;
    } seen;
    // Ends the dialog from within WM_INITDIALOG, so the call must return 42 without the back end
    // ever being given a dialog. The buffer starts empty each time, so a control that does not
    // exist yet would show as an empty text at its index.
    g_answer = [&](const Received& r) -> INT_PTR {
        if (r.msg != WM_INITDIALOG) return FALSE;
        for (const DialogItemTemplate& item : kFormItems) {
            char text[64] = "";
            GetWindowTextA(GetDlgItem(r.dialog, item.id), text, sizeof text);
            seen.texts.push_back(text);
        }
        seen.go = GetDlgItem(r.dialog, kGo);
        seen.visible = (GetWindowLongA(r.dialog, GWL_STYLE) & WS_VISIBLE) != 0;
        EXPECT_TRUE(backend().Dialogs().empty()) << "the dialog is shown only after its initialisation";
        EndDialog(r.dialog, 42);
        return TRUE;
    };

    EXPECT_EQ(Show(kForm, nullptr, 0x1234), 42);
    std::vector<Received> init = ReceivedOf(WM_INITDIALOG);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].wParam, reinterpret_cast<WPARAM>(seen.go)) << "hidden and disabled tab stops are passed over";
    EXPECT_EQ(init[0].lParam, 0x1234);
    ASSERT_EQ(seen.texts.size(), std::size(kFormItems));
    EXPECT_EQ(seen.texts[2], "実行");
    EXPECT_EQ(seen.texts[13], "Spin1");
    EXPECT_FALSE(seen.visible);
    EXPECT_TRUE(backend().Dialogs().empty()) << "ended during WM_INITDIALOG, the dialog never shows";
    EXPECT_FALSE(IsWindow(init[0].dialog)) << "the dialog is destroyed when DialogBoxParamA returns";
}

TEST_F(DialogsTest, ControlsKeepTheirTemplateIdsStylesAndOrder) {
    backend().OnDialog(kForm, [](HWND dialog) {
        for (const DialogItemTemplate& item : kFormItems) {
            SCOPED_TRACE(item.text);
            // Two items share the id -1, so a lookup by id cannot tell them apart.
            if (item.id == -1) continue;
            HWND control = GetDlgItem(dialog, item.id);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(GetParent(control), dialog);
            EXPECT_EQ(GetWindowLongA(control, GWL_ID), item.id);
            // The whole style is compared, so a visible, disabled or group bit that was added or
            // lost on the way from the template shows up too.
            EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)), item.style);
        }
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kDisabled)));
        EXPECT_TRUE(GetWindowLongA(dialog, GWL_STYLE) & WS_VISIBLE);
        EndDialog(dialog, 5);
    });
    EXPECT_EQ(Show(kForm), 5);
    ASSERT_EQ(backend().Dialogs().size(), 1u);
    EXPECT_EQ(backend().Dialogs()[0].templateId, kForm);
}

TEST_F(DialogsTest, EnterPressesTheDefaultButtonAndEscAndTheCloseBoxCancel) {
    struct Case {
        const char* name;
        WORD dialog;
        std::function<void(HeadlessBackend&, HWND)> act;
        int expected;
    };
    const Case cases[] = {
        {"Enter on the dialog", kForm, [](HeadlessBackend& b, HWND d) { b.KeyDown(d, VK_RETURN); }, kGo},
        {"Enter on a control", kForm, [](HeadlessBackend& b, HWND d) { b.KeyDown(GetDlgItem(d, 12), VK_RETURN); }, kGo},
        {"Enter without a default button", kPlain, [](HeadlessBackend& b, HWND d) { b.KeyDown(d, VK_RETURN); }, IDOK},
        {"Esc", kForm, [](HeadlessBackend& b, HWND d) { b.KeyDown(d, VK_ESCAPE); }, IDCANCEL},
        {"Esc without a Cancel button", kPlain, [](HeadlessBackend& b, HWND d) { b.KeyDown(d, VK_ESCAPE); }, IDCANCEL},
        {"the close box", kPlain, [](HeadlessBackend& b, HWND d) { b.CloseBox(d); }, IDCANCEL},
        {"the system menu's close", kPlain,
         [](HeadlessBackend&, HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_received.clear();
        HWND button = nullptr;
        // The button is looked up before the key is pressed, while the dialog surely exists; later
        // the handle is only compared. In kPlain there is no Cancel button, so the lookup gives
        // null and the command must carry an lParam of 0.
        backend().OnDialog(c.dialog, [&](HWND d) {
            button = GetDlgItem(d, c.expected);
            c.act(backend(), d);
        });
        EXPECT_EQ(Show(c.dialog), c.expected);
        EXPECT_EQ(Commands(), (Pairs{{c.expected, BN_CLICKED}}));
        ASSERT_FALSE(ReceivedOf(WM_COMMAND).empty());
        EXPECT_EQ(ReceivedOf(WM_COMMAND)[0].lParam, reinterpret_cast<LPARAM>(button));
        // The key that turned into the command must not reach the procedure as well: Escape in the
        // cancelling cases, Return in the others.
        for (const Received& r : ReceivedOf(WM_KEYDOWN))
            EXPECT_NE(r.wParam, c.expected == IDCANCEL ? VK_ESCAPE : VK_RETURN) << "the key became the command";
        EXPECT_TRUE(ReceivedOf(WM_CHAR).empty());
    }
}

TEST_F(DialogsTest, TheDialogOnlyEndsThroughEndDialog) {
    // Refuses every message, IDOK included, so the dialog must still be there when the next step
    // runs. The result -7 shows that a negative value is handed back as it is.
    g_answer = [](const Received&) -> INT_PTR { return FALSE; };
    backend().OnDialog(kPlain, [](HWND d) { SendMessageA(d, WM_COMMAND, IDOK, 0); });
    backend().Then([this] {
        HWND d = backend().Dialogs().back().dialog;
        EXPECT_TRUE(IsWindow(d)) << "a command the procedure left alone ends nothing";
        EXPECT_TRUE(EndDialog(d, -7));
    });
    EXPECT_EQ(Show(kPlain), -7);
}

TEST_F(DialogsTest, AutomaticRadioButtonsAreExclusiveWithinTheirGroupOnly) {
    struct Case {
        WORD dialog;
        std::vector<int> clicks;
        std::vector<int> checked;
        std::vector<int> unchecked;
    };
    // In the last case 61 is checked, 63 belongs to another group and leaves it alone, and 62 then
    // clears 61, so 62 and 63 remain. In the third, 14 replaces 13 and 11 changes neither.
    const Case cases[] = {
        {kForm, {11, 13}, {11, 13}, {12, 14}},
        {kForm, {11, 12}, {12}, {11, 13, 14}},
        {kForm, {13, 14, 11}, {14, 11}, {12, 13}},
        {kLeadingRadios, {61, 63, 62}, {62, 63}, {61}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.clicks));
        g_received.clear();
        backend().OnDialog(c.dialog, [&](HWND d) {
            for (int id : c.clicks) backend().Click(d, id);
        });
        backend().Then([&] {
            HWND d = backend().Dialogs().back().dialog;
            for (int id : c.checked) EXPECT_EQ(IsDlgButtonChecked(d, id), BST_CHECKED) << id;
            for (int id : c.unchecked) EXPECT_EQ(IsDlgButtonChecked(d, id), BST_UNCHECKED) << id;
        });
        ThenCancel();
        Show(c.dialog);
        // One BN_CLICKED is expected for each click and none for the neighbour that lost its
        // check. The final pair is the Cancel command, sent with code 0.
        Pairs expected;
        for (int id : c.clicks) expected.emplace_back(id, BN_CLICKED);
        expected.emplace_back(IDCANCEL, 0);
        EXPECT_EQ(Commands(), expected);
    }
}

TEST_F(DialogsTest, SettingACheckTouchesNoOtherButtonAndACheckBoxTogglesOnEveryClick) {
    backend().OnDialog(kForm, [this](HWND d) {
        EXPECT_TRUE(CheckDlgButton(d, 11, BST_CHECKED));
        // BM_SETCHECK leaves both 11 and 12 checked at once; the exclusive choice is part of
        // handling a click.
        SendDlgItemMessageA(d, 12, BM_SETCHECK, BST_CHECKED, 0);
        EXPECT_EQ(IsDlgButtonChecked(d, 11), BST_CHECKED) << "only a click clears the others";
        EXPECT_EQ(IsDlgButtonChecked(d, 12), BST_CHECKED);
        SendDlgItemMessageA(d, kGo, BM_SETCHECK, BST_CHECKED, 0);
        EXPECT_EQ(IsDlgButtonChecked(d, kGo), BST_UNCHECKED) << "a push button has no check";
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), BST_UNCHECKED);
        backend().Click(d, kCheck);
    });
    backend().Then([this] {
        HWND d = backend().Dialogs().back().dialog;
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), BST_CHECKED);
        SendDlgItemMessageA(d, kCheck, BM_CLICK, 0, 0);
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), BST_UNCHECKED);
    });
    ThenCancel();
    Show(kForm);
    // Only the two clicks on the check box reach the procedure; the checks set by message or by
    // CheckDlgButton send no command.
    EXPECT_EQ(Commands(), (Pairs{{kCheck, BN_CLICKED}, {kCheck, BN_CLICKED}, {IDCANCEL, 0}}));
}

TEST_F(DialogsTest, EveryChangeAUserCouldSeeIsAnnouncedOnceAndNoOtherIs) {
    backend().OnDialog(kForm, [this](HWND d) {
        HWND fast = GetDlgItem(d, 11), slow = GetDlgItem(d, 12), check = GetDlgItem(d, kCheck);
        HWND slider = GetDlgItem(d, kSlider);
        struct Case {
            const char* what;
            std::function<void()> act;
            std::vector<HWND> announced;
        };
        // The cases build on one another and cannot be reordered. The trackbar goes to 30, stays
        // there without a notice, is pulled to 20 by the range 0 to 20, and then moves off that
        // end with the arrow key. The radio click names the button that lost its check before the
        // one that gained it.
        const Case cases[] = {
            {"a check set", [&] { CheckDlgButton(d, kCheck, BST_CHECKED); }, {check}},
            {"the same check again", [&] { CheckDlgButton(d, kCheck, BST_CHECKED); }, {}},
            {"a check box clicked", [&] { SendMessageA(check, BM_CLICK, 0, 0); }, {check}},
            {"a radio button set", [&] { CheckDlgButton(d, 11, BST_CHECKED); }, {fast}},
            {"its neighbour clicked", [&] { SendMessageA(slow, BM_CLICK, 0, 0); }, {fast, slow}},
            {"a push button's check", [&] { SendDlgItemMessageA(d, kGo, BM_SETCHECK, BST_CHECKED, 0); }, {}},
            {"a trackbar moved", [&] { SendMessageA(slider, TBM_SETPOS, TRUE, 30); }, {slider}},
            {"to where it is", [&] { SendMessageA(slider, TBM_SETPOS, TRUE, 30); }, {}},
            {"its range narrowed below it", [&] { SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 20)); }, {slider}},
            {"a key on it", [&] { SendMessageA(slider, WM_KEYDOWN, VK_LEFT, 0); }, {slider}},
        };
        // Copies the notices added from the given index on, which works because the back end's
        // list only grows during the cases.
        auto since = [this](std::size_t start) {
            const std::vector<HWND>& all = backend().ControlChanges();
            return std::vector<HWND>(all.begin() + static_cast<std::ptrdiff_t>(start), all.end());
        };
        for (const Case& c : cases) {
            const std::size_t start = backend().ControlChanges().size();
            c.act();
            EXPECT_EQ(since(start), c.announced) << c.what;
        }
        const std::size_t start = backend().ControlChanges().size();
        EnableWindow(check, FALSE);
        ShowWindow(slider, SW_HIDE);
        EXPECT_TRUE(since(start).empty()) << "enabled and shown state have their own notices";
    });
    ThenCancel();
    Show(kForm);
}

TEST_F(DialogsTest, HiddenAndDisabledButtonsAndGroupBoxesIgnoreClicks) {
    backend().OnDialog(kForm, [this](HWND d) {
        // Tries each button both by the back end's click and by BM_CLICK. RecordingProc would end
        // the dialog on kHidden or kDisabled, so a click that got through could not go unnoticed.
        for (int id : {kHidden, kDisabled, -1}) {
            backend().Click(d, id);
            SendDlgItemMessageA(d, id, BM_CLICK, 0, 0);
        }
    });
    backend().Then([this] {
        EXPECT_TRUE(Commands().empty());
        HWND d = backend().Dialogs().back().dialog;
        ShowWindow(GetDlgItem(d, kHidden), SW_SHOW);
        backend().Click(d, kHidden);
    });
    EXPECT_EQ(Show(kForm), kHidden) << "once shown, the button takes clicks";
}

TEST_F(DialogsTest, APressReleasedOutsideTheButtonIsNoClick) {
    backend().OnDialog(kForm, [this](HWND d) {
        HWND ok = GetDlgItem(d, IDOK);
        backend().MouseDown(ok, 3, 3);
        backend().MouseUp(ok, 500, 3);
        // The second release lands inside the button but has no press before it, as the release at
        // x = 500 already finished that one.
        backend().MouseUp(ok, 3, 3);
    });
    backend().Then([this] { EXPECT_TRUE(Commands().empty()); });
    ThenCancel();
    EXPECT_EQ(Show(kForm), IDCANCEL);
}

TEST_F(DialogsTest, ATrackbarTakesItsSignedRangeFromOneNumberAndKeepsItsPositionInside) {
    backend().OnDialog(kForm, [](HWND d) {
        auto send = [d](UINT msg, WPARAM w, LPARAM l) { return SendDlgItemMessageA(d, kSlider, msg, w, l); };
        EXPECT_EQ(send(TBM_GETPOS, 0, 0), 0) << "a new trackbar stands at 0";
        // The one number holds two signed words: the low word 0xFF01 is -255, the minimum, and the
        // high word 0x00FF is 255, the maximum.
        send(TBM_SETRANGE, 1, 0x00FFFF01);
        EXPECT_EQ(send(TBM_GETRANGEMIN, 0, 0), -255);
        EXPECT_EQ(send(TBM_GETRANGEMAX, 0, 0), 255);
        EXPECT_EQ(send(TBM_GETPOS, 0, 0), 0);
        struct Case {
            LPARAM set;
            LRESULT pos;
        } cases[] = {{50, 50}, {-255, -255}, {256, 255}, {-1000, -255}, {0x7FFFFFFF, 255}};
        for (const Case& c : cases) {
            send(TBM_SETPOS, TRUE, c.set);
            EXPECT_EQ(send(TBM_GETPOS, 0, 0), c.pos) << c.set;
        }
        send(TBM_SETPOS, TRUE, 200);
        send(TBM_SETRANGE, 1, MAKELPARAM(10, 100));
        EXPECT_EQ(send(TBM_GETPOS, 0, 0), 100) << "a narrower range pulls the position in";
        EndDialog(d, 1);
    });
    Show(kForm);
    EXPECT_TRUE(ReceivedOf(WM_HSCROLL).empty()) << "the program's own changes are not notified";
}

TEST_F(DialogsTest, TheUsersChangesOfATrackbarAreNotified) {
    HWND slider = nullptr;
    backend().OnDialog(kForm, [&](HWND d) {
        slider = GetDlgItem(d, kSlider);
        SendMessageA(slider, TBM_SETRANGE, 1, 0x00FFFF01);
        RECT r;
        GetClientRect(slider, &r);
        backend().KeyDown(slider, VK_RIGHT);
        backend().KeyDown(slider, VK_END);
        backend().MouseDown(slider, 0, 5);
        // The press at x = 0 drags the thumb to -255, and the release at the middle pixel leaves
        // it at 0, halfway through the range.
        backend().MouseUp(slider, (r.right - 1) / 2, 5);
    });
    backend().Then([&] { EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 0) << "the middle of the width"; });
    ThenCancel();
    Show(kForm);
    std::vector<std::pair<int, int>> scrolls;
    for (const Received& r : ReceivedOf(WM_HSCROLL)) {
        EXPECT_EQ(r.lParam, reinterpret_cast<LPARAM>(slider));
        scrolls.emplace_back(LOWORD(r.wParam), static_cast<SHORT>(HIWORD(r.wParam)));
    }
    // The second number is the high word read as signed, so -255 does not turn into 65281. Only
    // the two thumb codes carry a position: the arrow and End keys report 0 there although they
    // move the thumb. Each action closes with TB_ENDTRACK.
    EXPECT_EQ(scrolls, (Pairs{{TB_LINEDOWN, 0},
                              {TB_ENDTRACK, 0},
                              {TB_BOTTOM, 0},
                              {TB_ENDTRACK, 0},
                              {TB_THUMBTRACK, -255},
                              {TB_THUMBPOSITION, 0},
                              {TB_ENDTRACK, 0}}));
}

// A label just left of a trackbar, as the colour balance dialog has them, must not touch its channel.
TEST_F(DialogsTest, ATrackbarsThumbTravelsAChannelInsetFromItsEnds) {
    HWND slider = nullptr;
    RECT r{}, channel{};
    backend().OnDialog(kForm, [&](HWND d) {
        slider = GetDlgItem(d, kSlider);
        SendMessageA(slider, TBM_SETRANGE, 1, 0x00FFFF01);
        GetClientRect(slider, &r);
        ASSERT_TRUE(core::user::TrackbarChannelOf(slider, &channel));
        // The right edge is exclusive, so right - 1 is the last pixel and must give 255. The third
        // point lies in the inset left of the channel and must be held to the minimum, -255.
        for (LONG x : {channel.left, channel.right - 1, channel.left / 2}) {
            backend().MouseDown(slider, x, 5);
            backend().MouseUp(slider, x, 5);
        }
    });
    ThenCancel();
    Show(kForm);
    std::vector<int> positions;
    for (const Received& m : ReceivedOf(WM_HSCROLL))
        if (LOWORD(m.wParam) == TB_THUMBPOSITION) positions.push_back(static_cast<SHORT>(HIWORD(m.wParam)));
    EXPECT_GE(channel.left, 8);
    EXPECT_LE(channel.right, r.right - 8);
    EXPECT_EQ(positions, (std::vector<int>{-255, 255, -255})) << "the channel's ends are the range's";
    EXPECT_FALSE(core::user::TrackbarChannelOf(GetParent(slider), &channel)) << "a dialog has no channel";
}

TEST_F(DialogsTest, UpDownArrowsWithoutABuddyNotifyTheDialogAndChangeNothingElse) {
    backend().OnDialog(kForm, [this](HWND d) {
        HWND spin = GetDlgItem(d, kSpin);
        RECT r;
        GetClientRect(spin, &r);
        // A y of 1 falls on the upper arrow and bottom - 1 on the lower one. Either press sends
        // SB_THUMBPOSITION and its release SB_ENDSCROLL, hence four codes in all.
        backend().MouseDown(spin, 2, 1);
        backend().MouseUp(spin, 2, 1);
        backend().MouseDown(spin, 2, r.bottom - 1);
        backend().MouseUp(spin, 2, r.bottom - 1);
    });
    backend().Then([this] {
        HWND d = backend().Dialogs().back().dialog;
        EXPECT_TRUE(IsWindow(d));
        EXPECT_TRUE(Commands().empty());
    });
    ThenCancel();
    // Clears the record of texts but must leave the queued steps in place, as Show still has to
    // run them.
    backend().ClearRecords();
    Show(kForm);
    std::vector<int> codes;
    for (const Received& r : ReceivedOf(WM_VSCROLL)) codes.push_back(LOWORD(r.wParam));
    EXPECT_EQ(codes, (std::vector<int>{SB_THUMBPOSITION, SB_ENDSCROLL, SB_THUMBPOSITION, SB_ENDSCROLL}));
    EXPECT_TRUE(backend().Texts().empty()) << "no window's text changed";
}

TEST_F(DialogsTest, AnUnownedDialogLeavesTheMainWindowEnabledPaintedTickingAndTakingInput) {
    HWND main = CreateLoggedWindow();
    PumpUntilIdle();
    SetTimer(main, 1, 100, nullptr);
    log.clear();
    backend().OnDialog(kForm, [&](HWND) {
        EXPECT_TRUE(IsWindowEnabled(main));
        InvalidateRect(main, nullptr, FALSE);
        backend().Command(main, 40011);
        backend().MouseDown(main, 10, 10);
    });
    backend().ThenAdvanceToNextTimer();
    ThenCancel();
    EXPECT_EQ(Show(kForm), IDCANCEL);
    // The repaint was asked for first but arrives after the command and the mouse press, since
    // WM_PAINT waits until no other message is queued. The timer follows once the clock has been
    // advanced. No WM_ENABLE appears, because without an owner nothing is disabled.
    EXPECT_EQ(MessagesOf(main, {WM_PAINT, WM_TIMER, WM_COMMAND, WM_LBUTTONDOWN, WM_ENABLE}),
              (std::vector<UINT>{WM_COMMAND, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}));
    ASSERT_EQ(backend().Dialogs().size(), 1u);
    EXPECT_EQ(backend().Dialogs()[0].owner, nullptr);
    EXPECT_FALSE(backend().Dialogs()[0].ownerWasDisabled);
}

TEST_F(DialogsTest, AnOwnedDialogDisablesItsTopLevelOwnerWhichStillPaintsAndTicks) {
    HWND main = CreateLoggedWindow();
    HWND child = CreateLoggedWindow(WS_CHILD | WS_VISIBLE, main);
    PumpUntilIdle();
    SetTimer(main, 1, 100, nullptr);
    log.clear();
    backend().OnDialog(kPlain, [&](HWND) {
        EXPECT_FALSE(IsWindowEnabled(main));
        InvalidateRect(main, nullptr, FALSE);
        backend().Command(main, 40011);
    });
    backend().ThenAdvanceToNextTimer();
    ThenCancel();
    // The child is passed as the owner, yet it is its top-level window main that gets disabled and
    // recorded as the owner.
    EXPECT_EQ(Show(kPlain, child), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(main));
    // The two WM_ENABLE messages frame the dialog's life, off and then on again. The command sent
    // to the disabled window does not arrive, while painting and the timer go on.
    EXPECT_EQ(MessagesOf(main, {WM_PAINT, WM_TIMER, WM_COMMAND, WM_ENABLE}),
              (std::vector<UINT>{WM_ENABLE, WM_PAINT, WM_TIMER, WM_ENABLE}));
    ASSERT_EQ(backend().Dialogs().size(), 1u);
    EXPECT_EQ(backend().Dialogs()[0].owner, main);
    EXPECT_TRUE(backend().Dialogs()[0].ownerWasDisabled);
}

TEST_F(DialogsTest, DialogUnitsFollowTheFontsBaseUnitsRoundedToTheNearestPixel) {
    int baseX = 0, baseY = 0;
    backend().DialogBaseUnits(kFont, 9, &baseX, &baseY);
    ASSERT_EQ(baseX, 6);
    ASSERT_EQ(baseY, 13);
    HWND main = CreateLoggedWindow();
    MoveWindow(main, 100, 50, 400, 300, FALSE);
    struct Case {
        RECT units;
        RECT pixels;
    } cases[] = {
        {{0, 0, 4, 8}, {0, 0, 6, 13}},
        {{43, 39, 165, 57}, {65, 63, 248, 93}},
        {{1, 1, 3, 3}, {2, 2, 5, 5}},
        {{-2, -3, 0, 0}, {-3, -5, 0, 0}},
    };
    backend().OnDialog(kForm, [&](HWND d) {
        for (const Case& c : cases) {
            RECT r = c.units;
            EXPECT_TRUE(MapDialogRect(d, &r));
            EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                      (std::vector<LONG>{c.pixels.left, c.pixels.top, c.pixels.right, c.pixels.bottom}));
        }
        RECT client, outer, slider;
        GetClientRect(d, &client);
        GetWindowRect(d, &outer);
        GetWindowRect(GetDlgItem(d, kSlider), &slider);
        EXPECT_EQ(client.right, 300);
        EXPECT_EQ(client.bottom, 195);
        EXPECT_EQ(outer.left, (1920 - 300) / 2) << "centred on the screen";
        EXPECT_EQ(outer.top, (1080 - 195) / 2);
        EXPECT_EQ(slider.left - outer.left, 65);
        EXPECT_EQ(slider.right - outer.left, 248);
        EXPECT_EQ(slider.bottom - outer.top, 93);
        EndDialog(d, 1);
    });
    backend().OnDialog(kPlain, [&](HWND d) {
        RECT client, outer, mainOuter;
        GetClientRect(d, &client);
        GetWindowRect(d, &outer);
        GetWindowRect(main, &mainOuter);
        const core::user::WindowMetrics& m = core::user::Metrics();
        EXPECT_EQ(client.right, 150);
        EXPECT_EQ(client.bottom, 81);
        EXPECT_EQ(outer.right - outer.left, 150 + 2 * m.frame) << "a frame and a caption around the client area";
        EXPECT_EQ(outer.bottom - outer.top, 81 + 2 * m.frame + m.caption);
        // The template's 10, 20 units are 15 and 32.5, rounded to 33, counted from inside the
        // owner's frame and caption. The owner was moved to 100, 50 so that an origin taken from
        // the screen would not pass.
        EXPECT_EQ(outer.left, mainOuter.left + m.frame + 15) << "placed from the owner's client area";
        EXPECT_EQ(outer.top, mainOuter.top + m.frame + m.caption + 33);
        EndDialog(d, 1);
    });
    // The dialogs have to open in the order their actions were queued above.
    Show(kForm);
    Show(kPlain, main);
}

TEST_F(DialogsTest, WhatCannotBeShownReturnsMinusOneAndLeavesNoWindow) {
    HWND main = CreateLoggedWindow();
    HWND stale = CreateLoggedWindow();
    DestroyWindow(stale);
    struct Case {
        const char* name;
        std::function<INT_PTR()> show;
    };
    const Case cases[] = {
        {"a missing template", [&] { return Show(999); }},
        {"a template by a missing name", [&] { return DialogBoxParamA(instance_, "NOPE", nullptr, RecordingProc, 0); }},
        {"no module", [&] { return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kForm), nullptr, RecordingProc, 0); }},
        {"a stale owner", [&] { return Show(kForm, stale); }},
        {"an item of an unknown class", [&] { return Show(kBroken); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_received.clear();
        EXPECT_EQ(c.show(), -1);
        EXPECT_TRUE(ReceivedOf(WM_INITDIALOG).empty());
        // "#32770" is the window class of dialogs, so finding none shows that a failed call left
        // no half-made dialog behind.
        EXPECT_EQ(FindWindowA("#32770", nullptr), nullptr);
    }
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(backend().Dialogs().empty());

    core::SetBackend(nullptr);
    EXPECT_EQ(Show(kForm), -1) << "without a back end nothing can be shown";
    // The fixture's back end has to be put back before the test ends. The check above is an
    // EXPECT, so a failure there still reaches this line.
    core::SetBackend(&backend());
}

TEST_F(DialogsTest, DialogsThatOpenThemselvesWithoutEndStopAtALimitInsteadOfCrashing) {
    std::vector<INT_PTR> inner;
    // Every WM_INITDIALOG opens one more dialog, until one is refused. A result is stored only
    // after the inner call returns, so the deepest comes first: front() is the refusal, -1, and
    // back() is the 3 of the outermost inner dialog. The depth of the limit itself is not pinned
    // down.
    g_answer = [&](const Received& r) -> INT_PTR {
        if (r.msg != WM_INITDIALOG) return FALSE;
        inner.push_back(Show(kPlain));
        EndDialog(r.dialog, 3);
        return TRUE;
    };
    EXPECT_EQ(Show(kPlain), 3);
    ASSERT_FALSE(inner.empty());
    EXPECT_EQ(inner.front(), -1) << "the deepest one could not open";
    EXPECT_EQ(inner.back(), 3);
}

TEST_F(DialogsTest, DialogCallsOnBadHandlesFailQuietly) {
    HWND main = CreateLoggedWindow();
    HWND stale = CreateLoggedWindow();
    DestroyWindow(stale);
    // Covers no window, a destroyed one and a live window that is no dialog. The last must also
    // survive EndDialog, which is checked after the loop.
    for (HWND h : {static_cast<HWND>(nullptr), stale, main}) {
        EXPECT_EQ(GetDlgItem(h, IDOK), nullptr);
        EXPECT_EQ(SendDlgItemMessageA(h, IDOK, BM_GETCHECK, 0, 0), 0);
        EXPECT_EQ(IsDlgButtonChecked(h, IDOK), BST_UNCHECKED);
        EXPECT_FALSE(CheckDlgButton(h, IDOK, BST_CHECKED));
        EXPECT_FALSE(EndDialog(h, 1)) << "only a dialog can end";
        RECT r{1, 1, 1, 1};
        EXPECT_FALSE(MapDialogRect(h, &r));
    }
    EXPECT_TRUE(IsWindow(main));
}

TEST_F(DialogsTest, ADialogWithoutItsScriptedActionFailsTheTestNamingItsTemplate) {
    struct Case {
        const char* name;
        std::function<void(HeadlessBackend&)> script;
        const char* expected;
    };
    const Case cases[] = {
        {"no action", [](HeadlessBackend&) {}, "dialog 202 opened with no scripted action"},
        {"the action of another dialog", [](HeadlessBackend& b) { b.OnDialog(kForm, [](HWND) {}); },
         "next scripted dialog is 201"},
        {"left open with no step", [](HeadlessBackend& b) { b.OnDialog(kPlain, [](HWND) {}); }, "waits"},
    };
    HWND main = CreateLoggedWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a back end of its own, so a leftover action cannot disturb the next case
        // or the fixture's. It has to be replaced before it goes out of scope, which the last line
        // of the loop does.
        HeadlessBackend fresh;
        core::SetBackend(&fresh);
        c.script(fresh);
        // The error passes out through DialogBoxParamA, and the owner must be enabled again even
        // on that way out. A normal return counts as a failure.
        try {
            Show(kPlain, main);
            ADD_FAILURE() << "the dialog returned";
        } catch (const StuckError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
        EXPECT_TRUE(IsWindowEnabled(main)) << "the owner is enabled again";
        core::SetBackend(&backend());
    }
}

TEST_F(DialogsTest, ADialogOpenedFromADialogRunsItsOwnLoopAndReturnsFirst) {
    INT_PTR inner = 0;
    backend().OnDialog(kForm, [&](HWND outer) {
        // The inner dialog's action is queued while the outer one's is running, and Show blocks
        // there until the inner dialog has returned 9. The outer dialog was its owner and must be
        // enabled again by then, before it ends with 8.
        backend().OnDialog(kPlain, [](HWND d) { EndDialog(d, 9); });
        inner = Show(kPlain, outer);
        EXPECT_TRUE(IsWindowEnabled(outer));
        EndDialog(outer, 8);
    });
    EXPECT_EQ(Show(kForm), 8);
    EXPECT_EQ(inner, 9);
    ASSERT_EQ(backend().Dialogs().size(), 2u);
    // Entry 1 is the inner dialog, as they are recorded in the order they open.
    EXPECT_TRUE(backend().Dialogs()[1].ownerWasDisabled);
}

}  // namespace
