/*
 * Writes the selection and zoom to the status bar, and carries a zoom change through the window:
 * new scroll and ZoomMode first, then menu and status text, scroll bars and a full repaint.
 */
#include "view/status_line.h"

#include "program/commands.h"
#include "view/scrolling.h"
#include "view/zoom.h"
#include "view/zoom_steps.h"

using namespace win32;

namespace {

struct ZoomItem {
    INT mode;
    WORD command;
};
// In the order they are enabled: 100 %, 200 %, 50 %.
constexpr ZoomItem kZoomItems[] = {{0, ID_ZOOM_100}, {1, ID_ZOOM_200}, {2, ID_ZOOM_50}};

}  // namespace

void UpdateStatusText() {
    char text[256];
    wsprintfA(text, "(%d,%d)->(%d,%d) Width:%d Height:%d Zoom:%d%%", App.StartX, App.StartY, App.EndX, App.EndY,
              App.EndX - App.StartX, App.EndY - App.StartY, CurrentZoomLevel().percent);
    SetWindowTextA(App.StatusBar, text);
}

void UpdateZoomMenu(HWND window) {
    HMENU menu = GetMenu(window);
    for (const ZoomItem& z : kZoomItems) EnableMenuItem(menu, z.command, MF_BYCOMMAND | MF_ENABLED);
    // At 25, 400 or 800 % no item matches, so all three stay enabled.
    for (const ZoomItem& z : kZoomItems)
        if (z.mode == App.ZoomMode) EnableMenuItem(menu, z.command, MF_BYCOMMAND | MF_GRAYED);
    UpdateZoomStepItems(menu);
    UpdateStatusText();
}

void ZoomCommand(HWND window, INT zoomMode) { ZoomCommand(window, zoomMode, POINT{0, App.ToolbarOffset}); }

void ZoomCommand(HWND window, INT zoomMode, POINT anchor) {
    // Must come first: the menu and the status text read the ZoomMode it sets.
    ChangeZoom(zoomMode, anchor);
    UpdateZoomMenu(window);
    UpdateScrollBars(window);
    InvalidateRect(window, nullptr, TRUE);
}
