/*
 * Steps through kZoomLevels by index, since ZoomMode values do not follow the order of size. The
 * commands pick a mode and hand it to ZoomCommand, which comes back here through UpdateZoomMenu to
 * gray the step items.
 */
#include "view/zoom_steps.h"

#include <iterator>

#include "program/commands.h"
#include "view/scrolling.h"
#include "view/status_line.h"
#include "view/zoom.h"

using namespace win32;

namespace {

int CurrentIndex() {
    // Comparing addresses works because ZoomLevelOf returns a reference into this table; an
    // unknown mode gives index 3, 100 %.
    for (int i = 0; i < static_cast<int>(std::size(kZoomLevels)); ++i)
        if (&kZoomLevels[i] == &CurrentZoomLevel()) return i;
    return 0;
}

POINT CanvasCentre(HWND window) {
    RECT canvas = CanvasRect(window);
    return POINT{(canvas.left + canvas.right) / 2, (canvas.top + canvas.bottom) / 2};
}

// Only a change is written, so the fixed zooms' commands leave the menu as they always did.
void SetGrayed(HMENU menu, WORD item, bool grayed) {
    bool now = (GetMenuState(menu, item, MF_BYCOMMAND) & MF_GRAYED) != 0;
    if (now != grayed) EnableMenuItem(menu, item, MF_BYCOMMAND | (grayed ? MF_GRAYED : MF_ENABLED));
}

}  // namespace

void ZoomStep(HWND window, int direction, POINT anchor) {
    int next = CurrentIndex() + direction;
    // From 800 %, index 6, a step up gives 7 and changes nothing.
    if (next < 0 || next >= static_cast<int>(std::size(kZoomLevels))) return;
    ZoomCommand(window, kZoomLevels[next].mode, anchor);
}

void ZoomInCommand(HWND window) { ZoomStep(window, 1, CanvasCentre(window)); }

void ZoomOutCommand(HWND window) { ZoomStep(window, -1, CanvasCentre(window)); }

void ZoomFitCommand(HWND window) {
    INT mode = 0;
    if (App.ImageLoaded) {
        // Kept if no level fits; otherwise the last fit, the largest, wins.
        mode = kZoomLevels[0].mode;
        for (const ZoomLevel& z : kZoomLevels)
            if (FitsCanvas(window, z.mode)) mode = z.mode;
    }
    ZoomCommand(window, mode);
}

void UpdateZoomStepItems(HMENU menu) {
    SetGrayed(menu, ID_ZOOM_IN, App.ZoomMode == kZoomLevels[std::size(kZoomLevels) - 1].mode);
    SetGrayed(menu, ID_ZOOM_OUT, App.ZoomMode == kZoomLevels[0].mode);
}
