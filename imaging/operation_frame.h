// The common start and end of every image operation. Each operation is a row of steps; the steps
// live here once and the pixel loop hands the region to the operation column by column.
#pragma once

#include <initializer_list>

#include "app/app_state.h"
#include "app/shell.h"
#include "history/edit_history.h"
#include "imaging/column_walk.h"
#include "imaging/pixel_surfaces.h"
#include "view/selection.h"

enum class FrameStep {
    ImageCheck,      // 1: NoImageNotice and stop while no image is open
    TimerStop,       // 2
    WaitText,        // 3: "Please wait..."
    MarkModified,    // 4
    SourceRefresh,   // 5: SourceSurface becomes a copy of the image
    BusyCursor,      // 6
    PixelLoop,       // the loop, with step 7 (column progress) when the row has a format
    TimerRestart,    // 8
    CursorRestore,   // 9
    Repaint,         // 10
    OrderSelection,  // brightness orders the Selection before anything else
    Prepare,         // the operation's own dialog or file choice; may end the operation
};

enum class Region {
    Selection,          // StartX..EndX, StartY..EndY as stored
    ChosenInBrightness  // the Selection when ApplyToSelection is 1, else the whole image
};

struct FrameRow {
    std::initializer_list<FrameStep> steps;
    const char* progressFormat;  // null: no progress text
    Region region;
};

// The steps that are more than one platform call.
void StopRefreshTimer(win32::HWND window);
void RestartRefreshTimer(win32::HWND window);
void ShowWaitText();
void ShowBusyCursor();
void RestoreCursor();
void RequestRepaint(win32::HWND window);
void ShowColumnProgress(const char* format, win32::INT value);

// Both ends inclusive. The whole image reaches one column and one row beyond it.
struct PixelRegion {
    win32::INT startX, startY, endX, endY;
};
PixelRegion RegionToVisit(Region region);
win32::INT ProgressAfterColumn(const PixelRegion& region, win32::INT x);

// An operation's own step: it ends the operation there, lets it go on, or lets it go on with a
// loop that changes no pixel (a dialog cancelled), which leaves no step in the edit history.
inline constexpr win32::INT kPrepareStop = 0;
inline constexpr win32::INT kPrepareGoOn = 1;
inline constexpr win32::INT kPrepareGoOnUnchanged = 2;
using PrepareStep = win32::INT (*)(win32::HWND window);

// The operation gets each column as one span, then the column's progress text is written.
template <class ColumnOperation>
void VisitColumns(const PixelRegion& region, const char* progressFormat, const ColumnOperation& operation) {
    // 64-bit counter: a Selection may reach the top of the 32-bit range after a press.
    for (long long x = region.startX; x <= region.endX; ++x) {
        operation(ColumnSpan{static_cast<int>(x), region.startY, region.endY});
        if (progressFormat) ShowColumnProgress(progressFormat, ProgressAfterColumn(region, static_cast<win32::INT>(x)));
    }
}

template <class ColumnOperation>
void RunOperation(const FrameRow& row, win32::HWND window, const ColumnOperation& operation,
                  PrepareStep prepare = nullptr) {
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
            PixelRegion region = RegionToVisit(row.region);
            if (changesPixels) RecordHistoryStep(window, region.startX, region.startY, region.endX, region.endY);
            VisitColumns(region, row.progressFormat, operation);
            break;
        }
        case FrameStep::TimerRestart: RestartRefreshTimer(window); break;
        case FrameStep::CursorRestore: RestoreCursor(); break;
        case FrameStep::Repaint: RequestRepaint(window); break;
        case FrameStep::OrderSelection: OrderSelection(); break;
        case FrameStep::Prepare: {
            const win32::INT prepared = prepare ? prepare(window) : kPrepareGoOn;
            if (prepared == kPrepareStop) return;
            changesPixels = prepared != kPrepareGoOnUnchanged;
            break;
        }
        }
    }
    EndHistoryStep(window);
}
