#include "imaging/adjustments.h"

#include "imaging/color_rules.h"
#include "imaging/operation_frame.h"
#include "resources/resource_ids.h"

using namespace win32;

namespace {

// Low word 0xFF01 is -255 as a signed 16-bit number, high word 0x00FF is 255.
constexpr LPARAM kSliderRange = 0x00FFFF01;

using S = FrameStep;

const FrameRow kBrightnessRow{{S::ImageCheck, S::OrderSelection, S::TimerStop, S::WaitText, S::Prepare, S::BusyCursor,
                               S::PixelLoop, S::CursorRestore, S::MarkModified, S::Repaint, S::TimerRestart},
                              "明るさの調整中... %d%%", Region::ChosenInBrightness};
// Marks the image modified at its end, as every operation that changes pixels must.
const FrameRow kColorBalanceRow{{S::ImageCheck, S::Prepare, S::BusyCursor, S::TimerStop, S::WaitText, S::PixelLoop,
                                 S::TimerRestart, S::CursorRestore, S::Repaint, S::MarkModified},
                                "カラーバランス... %d%%", Region::ChosenInBrightness};

INT ShowBrightnessDialog(HWND) {
    DialogBoxParamA(App.Instance, MAKEINTRESOURCEA(IDD_BRIGHTNESS), nullptr, BrightnessDialogProc, 0);
    return 1;
}

INT ShowColorBalanceDialog(HWND) {
    DialogBoxParamA(App.Instance, MAKEINTRESOURCEA(IDD_COLORBALANCE), nullptr, ColorBalanceDialogProc, 0);
    return 1;
}

INT SliderPosition(HWND dialog, int id) { return static_cast<INT>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0)); }

}  // namespace

// The offsets are read when the loop runs: the dialog sets them after the command started.
void AdjustBrightness(HWND window) {
    RunOperation(
        kBrightnessRow, window,
        [](const ColumnSpan& column) {
            std::int32_t o = App.BrightnessOffset;
            MapColumn(column, [o](std::int32_t c) { return OffsetRule(c, o, o, o); });
        },
        ShowBrightnessDialog);
}

void AdjustColorBalance(HWND window) {
    RunOperation(
        kColorBalanceRow, window,
        [](const ColumnSpan& column) {
            std::int32_t r = App.RedOffset, g = App.GreenOffset, b = App.BlueOffset;
            MapColumn(column, [r, g, b](std::int32_t c) { return OffsetRule(c, r, g, b); });
        },
        ShowColorBalanceDialog);
}

INT_PTR BrightnessDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessageA(dialog, IDC_BRIGHTNESS_SLIDER, TBM_SETRANGE, 1, kSliderRange);
        SendDlgItemMessageA(dialog, IDC_APPLY_SELECTION, BM_SETCHECK, BST_CHECKED, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            App.BrightnessOffset = SliderPosition(dialog, IDC_BRIGHTNESS_SLIDER);
            App.ApplyToSelection =
                SendDlgItemMessageA(dialog, IDC_APPLY_SELECTION, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            App.BrightnessOffset = 0;
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

INT_PTR ColorBalanceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        for (int id : {IDC_RED_SLIDER, IDC_GREEN_SLIDER, IDC_BLUE_SLIDER})
            SendDlgItemMessageA(dialog, id, TBM_SETRANGE, 1, kSliderRange);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            App.RedOffset = SliderPosition(dialog, IDC_RED_SLIDER);
            App.GreenOffset = SliderPosition(dialog, IDC_GREEN_SLIDER);
            App.BlueOffset = SliderPosition(dialog, IDC_BLUE_SLIDER);
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            App.RedOffset = App.GreenOffset = App.BlueOffset = 0;
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
