// The program's own dialogs, run as the user runs them: settings, about box, brightness and
// colour balance.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "dialogs/about_dialog.h"
#include "dialogs/settings_dialog.h"
#include "imaging/adjustments.h"
#include "imaging/color_rules.h"
#include "program/commands.h"
#include "resources/resource_ids.h"
#include "resources/resource_script.h"
#include "storage/settings_store.h"
#include "tests/support/program.h"

using namespace win32;

using namespace support;

namespace {

// Opens the settings, about, brightness and colour balance dialogs and works them with clicks and
// keys, then checks pixels, stored settings, timers and repaints. A dialog is modal, so its action
// is registered before the command is dispatched and runs while the dialog is open. Input sent to
// a dialog is queued; a check or click that depends on earlier input is put off with Then. Tables
// whose cases would disturb each other call Restart and open a new window for each case.
constexpr int kSpeedButtons[] = {IDC_SPEED_FAST, IDC_SPEED_NORMAL, IDC_SPEED_SLOW, IDC_SPEED_TURTLE};
// Serves as the default when reading a setting, so a value that was never written reads as -1. No
// speed or check state under test has that value.
constexpr INT kUnset = -1;

// One way of leaving a dialog, with the name that a failure reports.
struct Leave {
    const char* name;
    std::function<void(HeadlessBackend&, HWND)> act;
};
// The colour balance test picks these by index, so a new entry has to be added to its table as
// well.
const Leave kCancels[] = {
    {"the Cancel button", [](HeadlessBackend& b, HWND d) { b.Click(d, IDCANCEL); }},
    {"Esc", [](HeadlessBackend& b, HWND d) { b.KeyDown(d, VK_ESCAPE); }},
    {"the close box", [](HeadlessBackend& b, HWND d) { b.CloseBox(d); }},
};

class DialogsProgramTest : public ProgramTest {
protected:
    // A fresh process for the next case of a table.
    void Restart() {
        // The module instance is made last so that it belongs to the reset core. Windows from
        // before the call are gone, so each caller starts a new one.
        core::ResetCoreState();
        App = AppState{};
        instance_ = CreateModuleInstance(&kResourceScript);
    }
    // The splash of the first paint belongs to the canvas; these tests open their dialogs themselves.
    HWND Start() {
        // Has to be set before the window is created, since the first paint would otherwise bring
        // up the splash.
        App.SplashShown = 1;
        HWND window = StartWindow();
        PumpUntilIdle();
        // Drops what starting up recorded, so the tests count only their own dialogs, timers and
        // repaints.
        backend().ClearRecords();
        return window;
    }
    HWND StartWithImage(const TestImage& image) {
        HWND window = Start();
        WriteBmp24(PathInTemp("image.bmp"), image);
        OpenThroughDialog(window, PathInTemp("image.bmp"));
        PumpUntilIdle();
        backend().ClearRecords();
        return window;
    }
    // Runs a command whose dialog takes the action.
    void RunWithDialog(HWND window, WORD command, int dialog, std::function<void(HWND)> action) {
        // DispatchCommand does not return until the dialog has closed, so an action registered
        // after it would come too late.
        backend().OnDialog(dialog, std::move(action));
        DispatchCommand(window, command);
        // Counts every dialog since the last ClearRecords, so a caller that opens several in one
        // window must clear before each. A failed ASSERT here leaves only this helper, not the
        // calling test.
        ASSERT_EQ(backend().Dialogs().size(), 1u);
        EXPECT_EQ(backend().Dialogs()[0].owner, nullptr);
        EXPECT_TRUE(IsWindowEnabled(window));
    }
    std::vector<UINT_PTR> TimerIntervals() {
        std::vector<UINT_PTR> result;
        for (const TimerRecord& t : backend().Timers()) result.push_back(t.interval);
        return result;
    }
    // The result follows the order of kSpeedButtons: fast, normal, slow, turtle. With slow chosen
    // it is {0, 0, 1, 0}.
    static std::vector<UINT> ChecksOf(HWND dialog) {
        std::vector<UINT> checks;
        for (int id : kSpeedButtons) checks.push_back(IsDlgButtonChecked(dialog, id));
        return checks;
    }
};

TEST_F(DialogsProgramTest, TheSettingsDialogChecksTheStoredSpeedOnly) {
    struct Case {
        INT stored;
        std::vector<UINT> checks;  // fast, normal, slow, turtle
    };
    // The unset case must come first, because later cases store a speed and nothing removes it
    // again. An absent speed checks normal, just as 100 does, while 300 belongs to no button and
    // leaves all four clear.
    const Case cases[] = {
        {kUnset, {0, 1, 0, 0}}, {700, {0, 0, 0, 1}}, {50, {1, 0, 0, 0}},
        {200, {0, 0, 1, 0}},    {300, {0, 0, 0, 0}}, {100, {0, 1, 0, 0}},
    };
    HWND window = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.stored != kUnset) WriteSettingInt("Settings", "TimerSpeed", c.stored);
        backend().ClearRecords();
        // Off for one case and on for the others, so a box that ignored the field would fail.
        App.CheckBackground = c.stored == 700 ? 0 : 1;
        RunWithDialog(window, ID_FILE_SETTINGS, IDD_SETTINGS, [&](HWND d) {
            EXPECT_EQ(ChecksOf(d), c.checks);
            EXPECT_EQ(IsDlgButtonChecked(d, IDC_CHECK_BACKGROUND), static_cast<UINT>(App.CheckBackground));
            backend().Click(d, IDCANCEL);
        });
    }
}

TEST_F(DialogsProgramTest, SettingsOkAppliesAndStoresTheChosenSpeedAndTheBackground) {
    struct Case {
        const char* name;
        INT stored;
        std::vector<int> clicks;
        std::vector<UINT_PTR> timers;  // the intervals RefreshTimer was set to
        INT storedAfter;
        INT check;
    };
    // OK sets the timer again even when the speed is unchanged, as the 700 case shows. With 300 no
    // button is checked, so no timer is set and the stored 300 stays. The background starts on
    // after Restart, so a single click turns it off.
    const Case cases[] = {
        {"turtle kept", 700, {}, {700}, 700, 1},
        {"an unknown speed kept", 300, {}, {}, 300, 1},
        {"slow chosen", 700, {IDC_SPEED_SLOW}, {200}, 200, 1},
        {"fast chosen, background cleared", 100, {IDC_SPEED_FAST, IDC_CHECK_BACKGROUND}, {50}, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        HWND window = Start();
        WriteSettingInt("Settings", "TimerSpeed", c.stored);
        // A value OK would not write, so reading back 1 or 0 proves that it stored the box's
        // state.
        WriteSettingInt("Settings", "check", kUnset);
        RunWithDialog(window, ID_FILE_SETTINGS, IDD_SETTINGS, [&](HWND d) {
            for (int id : c.clicks) backend().Click(d, id);
            // Waits until the clicks queued above have been handled. The handle is captured by
            // value because it is a parameter of the outer closure, which has returned by the time
            // this runs.
            backend().Then([&, d] {
                // The empty test must come first, since the kept-speed cases have no first click
                // to look at. In the slow case turtle was checked on opening, so the expected row
                // also shows that it was cleared.
                if (c.clicks.empty() || c.clicks[0] != IDC_SPEED_SLOW) return;
                EXPECT_EQ(ChecksOf(d), (std::vector<UINT>{0, 0, 1, 0})) << "choosing one clears the others";
            });
            backend().Then([&, d] { backend().Click(d, IDOK); });
        });
        EXPECT_EQ(TimerIntervals(), c.timers);
        for (const TimerRecord& t : backend().Timers()) EXPECT_EQ(t.hwnd, window);
        EXPECT_EQ(ReadSettingInt("Settings", "TimerSpeed", kUnset), c.storedAfter);
        EXPECT_EQ(ReadSettingInt("Settings", "check", kUnset), c.check);
        EXPECT_EQ(App.CheckBackground, c.check);
        bool mainRedrawn = false;
        // One erasing repaint of the main window among the records is enough; other windows may
        // have their own.
        for (const RepaintRecord& r : backend().Repaints()) mainRedrawn |= r.hwnd == window && r.erase;
        EXPECT_TRUE(mainRedrawn) << "every window is redrawn";
    }
}

TEST_F(DialogsProgramTest, SettingsCancelEscAndTheCloseBoxWriteNothing) {
    HWND window = Start();
    WriteSettingInt("Settings", "TimerSpeed", 700);
    for (const Leave& leave : kCancels) {
        SCOPED_TRACE(leave.name);
        backend().ClearRecords();
        RunWithDialog(window, ID_FILE_SETTINGS, IDD_SETTINGS, [&](HWND d) {
            backend().Click(d, IDC_SPEED_FAST);
            backend().Click(d, IDC_CHECK_BACKGROUND);
            backend().Then([&, d] { leave.act(backend(), d); });
        });
        EXPECT_EQ(ReadSettingInt("Settings", "TimerSpeed", kUnset), 700);
        // Nothing wrote this setting before the dialog, so the default comes back as long as
        // leaving stored nothing.
        EXPECT_EQ(ReadSettingInt("Settings", "check", kUnset), kUnset);
        EXPECT_EQ(App.CheckBackground, 1);
        EXPECT_TRUE(backend().Timers().empty());
        // Repaints of the dialog itself are allowed; only the main window must stay untouched.
        for (const RepaintRecord& r : backend().Repaints()) EXPECT_NE(r.hwnd, window) << "nothing is redrawn";
    }
}

TEST_F(DialogsProgramTest, TheAboutBoxEndsWithOneByOkEnterAndEsc) {
    const Leave cases[] = {
        {"OK", [](HeadlessBackend& b, HWND d) { b.Click(d, IDOK); }},
        {"Enter", [](HeadlessBackend& b, HWND d) { b.KeyDown(d, VK_RETURN); }},
        {"Esc", [](HeadlessBackend& b, HWND d) { b.KeyDown(d, VK_ESCAPE); }},
    };
    Start();
    for (const Leave& c : cases) {
        SCOPED_TRACE(c.name);
        backend().OnDialog(IDD_ABOUT, [&](HWND d) { c.act(backend(), d); });
        // Called directly instead of through the menu command, because the dialog's return value
        // is what is being checked.
        EXPECT_EQ(DialogBoxParamA(instance_, MAKEINTRESOURCEA(IDD_ABOUT), nullptr, AboutDialogProc, 0), 1);
    }
}

TEST_F(DialogsProgramTest, TheAboutBoxIgnoresItsHiddenButtonsAndItsUpDownArrows) {
    HWND window = Start();
    RunWithDialog(window, ID_HELP_ABOUT, IDD_ABOUT, [this](HWND d) {
        backend().Click(d, IDCANCEL);
        backend().Click(d, 1003);
        HWND spin = GetDlgItem(d, 1014);
        RECT r;
        GetClientRect(spin, &r);
        // One press near the top and one in the last row reach both arrows. The client rectangle's
        // bottom lies one past the last row, hence the minus one.
        for (int y : {1, static_cast<int>(r.bottom) - 1}) {
            backend().MouseDown(spin, 2, y);
            backend().MouseUp(spin, 2, y);
        }
        // Runs once the presses above have been handled, and only then ends the box with OK, the
        // one input here meant to close it.
        backend().Then([this, d] {
            EXPECT_TRUE(IsWindow(d)) << "nothing so far ended the box";
            EXPECT_TRUE(backend().Texts().empty());
            backend().Click(d, IDOK);
        });
    });
    EXPECT_EQ(backend().Dialogs()[0].templateId, IDD_ABOUT);
}

TEST_F(DialogsProgramTest, TheBrightnessDialogOpensAtZeroWithTheSelectionCheckedEveryTime) {
    HWND window = StartWithImage(SolidImage(2, 2, PackColor(0x30, 0x20, 0x10)));
    // The first round leaves the slider at 80 and the whole image chosen, so the second shows that
    // neither is carried over into the next opening.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        backend().ClearRecords();
        RunWithDialog(window, ID_IMAGE_BRIGHTNESS, IDD_BRIGHTNESS, [&](HWND d) {
            EXPECT_EQ(SendDlgItemMessageA(d, IDC_BRIGHTNESS_SLIDER, TBM_GETPOS, 0, 0), 0);
            EXPECT_EQ(SendDlgItemMessageA(d, IDC_BRIGHTNESS_SLIDER, TBM_GETRANGEMIN, 0, 0), -255);
            EXPECT_EQ(SendDlgItemMessageA(d, IDC_BRIGHTNESS_SLIDER, TBM_GETRANGEMAX, 0, 0), 255);
            EXPECT_EQ(IsDlgButtonChecked(d, IDC_APPLY_SELECTION), BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(d, IDC_APPLY_WHOLE), BST_UNCHECKED);
            SendDlgItemMessageA(d, IDC_BRIGHTNESS_SLIDER, TBM_SETPOS, TRUE, 80);
            backend().Click(d, IDC_APPLY_WHOLE);
            backend().KeyDown(d, VK_RETURN);
        });
        EXPECT_EQ(App.BrightnessOffset, 80);
        EXPECT_EQ(App.ApplyToSelection, 0) << "the click on 全体 cleared 選択範囲";
    }
}

TEST_F(DialogsProgramTest, BrightnessOkAddsTheSliderAndCloseChangesNoPixelButMarksModified) {
    struct Case {
        const char* name;
        std::function<void(HeadlessBackend&, HWND)> act;
        COLORREF pixel;
    };
    // Adding 50 to each channel takes 0x30, 0x20 and 0x10 (48, 32 and 16) to 98, 82 and 66, which
    // are 0x62, 0x52 and 0x42.
    const Case cases[] = {
        {"+50 and OK",
         [](HeadlessBackend& b, HWND d) {
             SendDlgItemMessageA(d, IDC_BRIGHTNESS_SLIDER, TBM_SETPOS, TRUE, 50);
             b.Click(d, IDOK);
         },
         static_cast<COLORREF>(PackColor(0x62, 0x52, 0x42))},
        {"+50 and Close",
         [](HeadlessBackend& b, HWND d) {
             SendDlgItemMessageA(d, IDC_BRIGHTNESS_SLIDER, TBM_SETPOS, TRUE, 50);
             b.Click(d, IDCANCEL);
         },
         static_cast<COLORREF>(PackColor(0x30, 0x20, 0x10))},
        {"Esc", [](HeadlessBackend& b, HWND d) { b.KeyDown(d, VK_ESCAPE); },
         static_cast<COLORREF>(PackColor(0x30, 0x20, 0x10))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        HWND window = StartWithImage(SolidImage(2, 2, PackColor(0x30, 0x20, 0x10)));
        ASSERT_EQ(App.Modified, 0);
        RunWithDialog(window, ID_IMAGE_BRIGHTNESS, IDD_BRIGHTNESS, [&](HWND d) { c.act(backend(), d); });
        EXPECT_EQ(ImageShown().pixels, std::vector<COLORREF>(4, c.pixel));
        // Holds for all three cases: leaving by Close or Esc marks the image modified even though
        // its pixels are the same. Restart is needed so that the next case begins at 0.
        EXPECT_EQ(App.Modified, 1);
    }
}

TEST_F(DialogsProgramTest, ColourBalanceOkAddsEachSlidersOffsetAndCancelChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(HeadlessBackend&, HWND)> act;
        bool ok;
        COLORREF pixel;
    };
    // From 0x80 (128), red plus 100 is 228 or 0xE4 and blue minus 100 is 28 or 0x1C. Green's
    // slider is not moved, so it stays at 0x80.
    const Case cases[] = {
        {"OK", [](HeadlessBackend& b, HWND d) { b.Click(d, IDOK); }, true,
         static_cast<COLORREF>(PackColor(0xE4, 0x80, 0x1C))},
        {kCancels[0].name, kCancels[0].act, false, static_cast<COLORREF>(PackColor(0x80, 0x80, 0x80))},
        {kCancels[1].name, kCancels[1].act, false, static_cast<COLORREF>(PackColor(0x80, 0x80, 0x80))},
        {kCancels[2].name, kCancels[2].act, false, static_cast<COLORREF>(PackColor(0x80, 0x80, 0x80))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        HWND window = StartWithImage(SolidImage(3, 2, PackColor(0x80, 0x80, 0x80)));
        ASSERT_EQ(App.Modified, 0);
        RunWithDialog(window, ID_IMAGE_COLORBALANCE, IDD_COLORBALANCE, [&](HWND d) {
            for (int id : {IDC_RED_SLIDER, IDC_GREEN_SLIDER, IDC_BLUE_SLIDER})
                EXPECT_EQ(SendDlgItemMessageA(d, id, TBM_GETRANGEMIN, 0, 0), -255) << id;
            SendDlgItemMessageA(d, IDC_RED_SLIDER, TBM_SETPOS, TRUE, 100);
            SendDlgItemMessageA(d, IDC_BLUE_SLIDER, TBM_SETPOS, TRUE, -100);
            c.act(backend(), d);
        });
        EXPECT_EQ(ImageShown().pixels, std::vector<COLORREF>(6, c.pixel));
        // Restart gave fresh offsets of 0, so a cancelled dialog that stored its sliders would
        // show here.
        EXPECT_EQ(App.RedOffset, c.ok ? 100 : 0);
        EXPECT_EQ(App.GreenOffset, 0);
        EXPECT_EQ(App.BlueOffset, c.ok ? -100 : 0);
        // Unlike the brightness dialog, cancelling this one leaves Modified at 0.
        EXPECT_EQ(App.Modified, c.ok ? 1 : 0);
    }
}

}  // namespace
