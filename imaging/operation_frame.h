// The common start and end of every image operation. Each operation is a row of steps; the steps
// live here once and the pixel loop hands the region to the operation column by column.
#pragma once

#include <functional>
#include <initializer_list>

#include "imaging/column_walk.h"
#include "program/app_state.h"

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

// The progress text last written: the value stays the same for many columns in a row, so the text
// is formatted again only when it changes (and is still written after every column).
struct ProgressText {
    char text[256];
    win32::INT value;
    bool formatted;
};
void ShowColumnProgress(ProgressText& shown, const char* format, win32::INT value);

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
    ProgressText shown{};
    // 64-bit counter: a Selection may reach the top of the 32-bit range after a press.
    for (long long x = region.startX; x <= region.endX; ++x) {
        operation(ColumnSpan{static_cast<int>(x), region.startY, region.endY});
        if (progressFormat)
            ShowColumnProgress(shown, progressFormat, ProgressAfterColumn(region, static_cast<win32::INT>(x)));
    }
}

// The row's steps in order, with pixelLoop as the loop over the region the row names.
void RunFrame(const FrameRow& row, win32::HWND window, PrepareStep prepare,
              const std::function<void(const PixelRegion&)>& pixelLoop);

template <class ColumnOperation>
void RunOperation(const FrameRow& row, win32::HWND window, const ColumnOperation& operation,
                  PrepareStep prepare = nullptr) {
    RunFrame(row, window, prepare,
             [&](const PixelRegion& region) { VisitColumns(region, row.progressFormat, operation); });
}
