/*
 * Carries out the row of steps that describes an image operation, and holds the small helpers for
 * those steps. RunFrame goes through the row in order, works out the region when it reaches
 * PixelLoop, and brackets the pixel change with RecordHistoryStep and EndHistoryStep. Cursor,
 * Selection and status bar are shared through App.
 */
#include "imaging/operation_frame.h"

#include "history/edit_history.h"
#include "imaging/pixel_surfaces.h"
#include "program/commands.h"
#include "program/guards.h"
#include "storage/settings_store.h"
#include "view/selection.h"

using namespace win32;

void StopRefreshTimer(HWND window) { KillTimer(window, RefreshTimer); }

// With no callback given, the timer arrives as WM_TIMER messages.
void RestartRefreshTimer(HWND window) {
    SetTimer(window, RefreshTimer, static_cast<UINT>(ReadSettingInt("Settings", "TimerSpeed", 100)), nullptr);
}

void ShowWaitText() { SetWindowTextA(App.StatusBar, "Please wait..."); }

void ShowBusyCursor() { App.SavedCursor = SetCursor(App.BusyCursor); }

// The two cursors trade places, so call this once for each ShowBusyCursor: a second call in a row
// would store SavedCursor as BusyCursor.
void RestoreCursor() { App.BusyCursor = SetCursor(App.SavedCursor); }

void RequestRepaint(HWND window) { InvalidateRect(window, nullptr, TRUE); }

void ShowColumnProgress(ProgressText& shown, const char* format, INT value) {
    // A fresh ProgressText has value 0, so without the flag a first value of 0 would write an
    // empty text.
    if (!shown.formatted || shown.value != value) {
        wsprintfA(shown.text, format, value);
        shown.value = value;
        shown.formatted = true;
    }
    SetWindowTextA(App.StatusBar, shown.text);
}

PixelRegion RegionToVisit(Region region) {
    if (region == Region::ChosenInBrightness && App.ApplyToSelection != 1)
        return {0, 0, App.ImageWidth, App.ImageHeight};
    return {App.StartX, App.StartY, App.EndX, App.EndY};
}

// A one-column region would divide by zero; its only column is the last one, so it shows 100.
INT ProgressAfterColumn(const PixelRegion& region, INT x) {
    long long span = static_cast<long long>(region.endX) - region.startX;
    if (span == 0) return 100;
    // For columns 0 to 199, x = 50 gives 5000 / 199 = 25. In 32 bits the product would overflow at
    // offsets above about 21 million.
    return static_cast<INT>((static_cast<long long>(x) - region.startX) * 100 / span);
}

// ImageCheck and Prepare can return early and skip the rest of the row, so a row must place them
// before TimerStop and BusyCursor, whose effects later steps undo.
void RunFrame(const FrameRow& row, HWND window, PrepareStep prepare,
              const std::function<void(const PixelRegion&)>& pixelLoop) {
    bool changesPixels = true;
    for (FrameStep step : row.steps) {
        switch (step) {
        case FrameStep::ImageCheck:
            if (!RequireImage()) return;
            break;
        case FrameStep::TimerStop: StopRefreshTimer(window); break;
        case FrameStep::WaitText: ShowWaitText(); break;
        case FrameStep::MarkModified: SetModified(1); break;
        case FrameStep::SourceRefresh: RefreshSourceSurface(); break;
        case FrameStep::BusyCursor: ShowBusyCursor(); break;
        case FrameStep::PixelLoop: {
            // Read only now, since OrderSelection or Prepare may have changed what the region
            // depends on.
            const PixelRegion region = RegionToVisit(row.region);
            // Must precede the loop, while WorkSurface still has the old pixels.
            if (changesPixels) RecordHistoryStep(window, region.startX, region.startY, region.endX, region.endY);
            pixelLoop(region);
            break;
        }
        case FrameStep::TimerRestart: RestartRefreshTimer(window); break;
        case FrameStep::CursorRestore: RestoreCursor(); break;
        case FrameStep::Repaint: RequestRepaint(window); break;
        case FrameStep::OrderSelection: OrderSelection(); break;
        case FrameStep::Prepare: {
            const INT prepared = prepare ? prepare(window) : kPrepareGoOn;
            if (prepared == kPrepareStop) return;
            changesPixels = prepared != kPrepareGoOnUnchanged;
            break;
        }
        }
    }
    EndHistoryStep(window);
}
