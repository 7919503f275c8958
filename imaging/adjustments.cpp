/*
 * Adds signed offsets to the red, green and blue of a region's pixels and clamps each result to
 * 0..255. Each command gives RunOperation a row of steps, a column function and a function that
 * shows its dialog. The dialog procedure leaves the offsets in App, and the column function picks
 * them up there, so Prepare has to stand before PixelLoop in both rows. Pixels reached through
 * memory are changed in groups of 8, with single pixels for the remainder.
 */
#include "imaging/adjustments.h"

#include <algorithm>
#include <cstring>

#include "imaging/color_rules.h"
#include "imaging/operation_frame.h"
#include "program/guards.h"
#include "resources/resource_ids.h"

using namespace win32;

namespace {

// Low word 0xFF01 is -255 as a signed 16-bit number, high word 0x00FF is 255.
constexpr LPARAM kSliderRange = 0x00FFFF01;

using S = FrameStep;

const FrameRow kBrightnessRow{{S::ImageCheck, S::OrderSelection, S::TimerStop, S::WaitText, S::Prepare, S::BusyCursor,
                               S::PixelLoop, S::CursorRestore, S::MarkModified, S::Repaint, S::TimerRestart},
                              "明るさの調整中... %d%%", Region::ChosenInBrightness};
// There is no MarkModified step here, unlike in the brightness row: AdjustColorBalance sets the
// flag itself after the loop.
const FrameRow kColorBalanceRow{{S::ImageCheck, S::Prepare, S::BusyCursor, S::TimerStop, S::WaitText, S::PixelLoop,
                                 S::TimerRestart, S::CursorRestore, S::Repaint},
                                "カラーバランス... %d%%", Region::ChosenInBrightness};

// Cancel runs the loop with offsets of 0, which changes no pixel; only OK marks the image modified.
bool g_colorBalanceConfirmed = false;

// Cancel leaves the offset at 0, so the loop that follows changes no pixel.
INT ShowBrightnessDialog(HWND) {
    // The result is the value given to EndDialog: 0 from OK, 1 from Cancel.
    bool confirmed = DialogBoxParamA(App.Instance, MAKEINTRESOURCEA(IDD_BRIGHTNESS), nullptr, BrightnessDialogProc, 0) == 0;
    return confirmed ? kPrepareGoOn : kPrepareGoOnUnchanged;
}

// The answer is also kept in g_colorBalanceConfirmed, because AdjustColorBalance needs it after
// RunOperation has returned.
INT ShowColorBalanceDialog(HWND) {
    g_colorBalanceConfirmed =
        DialogBoxParamA(App.Instance, MAKEINTRESOURCEA(IDD_COLORBALANCE), nullptr, ColorBalanceDialogProc, 0) == 0;
    return g_colorBalanceConfirmed ? kPrepareGoOn : kPrepareGoOnUnchanged;
}

// On memory the offsets go to 8 pixels at once as saturating byte arithmetic, which is the clamp
// of each channel: a raised channel is min(c, 255 - up) + up, a lowered one c - min(c, down). Both
// are a byte minimum and an add or subtract on baseline x86-64 as on AVX2.
using PixelBytes = std::uint8_t __attribute__((vector_size(32)));

// Both ends are inclusive. image and work may be the same memory, since each group is loaded whole
// before it is stored.
void OffsetRows(const std::uint32_t* image, std::uint32_t* work, std::ptrdiff_t first, std::ptrdiff_t last,
                std::int32_t r, std::int32_t g, std::int32_t b) {
    constexpr std::ptrdiff_t kPixels = sizeof(PixelBytes) / 4;
    // The fourth byte of each pixel stays 0 in up, headroom and down, so it comes out 0, as
    // PackColor leaves it.
    PixelBytes up{}, headroom{}, down{}, colourBytes{};
    for (std::size_t i = 0; i < sizeof(PixelBytes); i += 4) {
        const std::int32_t offsets[3] = {r, g, b};
        for (std::size_t c = 0; c < 3; ++c) {
            // At most one of up and down is nonzero for a channel, so the loop can apply both
            // without testing the sign: -40 gives up 0 and down 40.
            up[i + c] = static_cast<std::uint8_t>(std::clamp(offsets[c], 0, 255));
            down[i + c] = static_cast<std::uint8_t>(std::clamp(-offsets[c], 0, 255));
            colourBytes[i + c] = 0xFF;
        }
        headroom[i] = headroom[i + 1] = headroom[i + 2] = 0xFF;
    }
    headroom -= up;
    std::ptrdiff_t y = first;
    // Only full groups run here: for rows 0..20 they start at 0 and 8, and rows 16..20 are left to
    // the loop below.
    for (; y + kPixels <= last + 1; y += kPixels) {
        PixelBytes bytes;
        // memcpy asks for no 32-byte alignment, which a row index cannot promise.
        std::memcpy(&bytes, image + y, sizeof bytes);
        // With offset 100 the headroom is 155, so 200 becomes 155 + 100 = 255 and the byte never
        // wraps.
        bytes = (bytes < headroom ? bytes : headroom) + up;
        // With offset -50 a channel of 30 loses only 30 and stops at 0.
        bytes -= bytes < down ? bytes : down;
        bytes &= colourBytes;
        std::memcpy(work + y, &bytes, sizeof bytes);
    }
    // The mask keeps the signed value nonnegative, which the remainders in RedOf and GreenOf rely
    // on.
    for (; y <= last; ++y)
        work[y] = static_cast<std::uint32_t>(OffsetRule(static_cast<std::int32_t>(image[y] & kColourBits), r, g, b));
}

// The offsets are read when the loop runs: the dialog sets them after the command started.
void OffsetColumn(const ColumnSpan& column, std::int32_t r, std::int32_t g, std::int32_t b) {
    // The two forms must agree for every colour, as one column can use GetPixel for some rows and
    // memory for others.
    MapColumn(
        column, [=](std::int32_t c) { return OffsetRule(c, r, g, b); },
        [=](const std::uint32_t* image, std::uint32_t* work, std::ptrdiff_t first, std::ptrdiff_t last) {
            OffsetRows(image, work, first, last, r, g, b);
        });
}

INT SliderPosition(HWND dialog, int id) { return static_cast<INT>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0)); }

}  // namespace

void AdjustBrightness(HWND window) {
    RunOperation(
        kBrightnessRow, window,
        [](const ColumnSpan& column) {
            OffsetColumn(column, App.BrightnessOffset, App.BrightnessOffset, App.BrightnessOffset);
        },
        ShowBrightnessDialog);
}

void AdjustColorBalance(HWND window) {
    // Without this reset, a run that ended before the dialog was shown would still see the OK of
    // an earlier one.
    g_colorBalanceConfirmed = false;
    RunOperation(
        kColorBalanceRow, window,
        [](const ColumnSpan& column) { OffsetColumn(column, App.RedOffset, App.GreenOffset, App.BlueOffset); },
        ShowColorBalanceDialog);
    // OK marks the image even when all three sliders stand at 0.
    if (g_colorBalanceConfirmed) SetModified(1);
}

INT_PTR BrightnessDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessageA(dialog, IDC_BRIGHTNESS_SLIDER, TBM_SETRANGE, 1, kSliderRange);
        // The box starts checked at each opening, whatever App.ApplyToSelection holds.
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
            // App.ApplyToSelection is not touched here and keeps its earlier value.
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
            // All three are cleared, since an offset left from an earlier OK would be added again
            // by the loop that follows Cancel.
            App.RedOffset = App.GreenOffset = App.BlueOffset = 0;
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
