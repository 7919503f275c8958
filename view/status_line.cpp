#include "view/status_line.h"

#include "program/commands.h"

using namespace win32;

namespace {

struct ZoomEntry {
    INT mode;
    WORD command;
    INT percent;
};
// In the order their items are enabled: 100 %, 200 %, 50 %.
constexpr ZoomEntry kZooms[] = {{0, ID_ZOOM_100, 100}, {1, ID_ZOOM_200, 200}, {2, ID_ZOOM_50, 50}};

const ZoomEntry& CurrentZoom() {
    for (const ZoomEntry& z : kZooms)
        if (z.mode == App.ZoomMode) return z;
    return kZooms[0];
}

}  // namespace

void UpdateStatusText() {
    char text[256];
    wsprintfA(text, "(%d,%d)->(%d,%d) Width:%d Height:%d Zoom:%d%%", App.StartX, App.StartY, App.EndX, App.EndY,
              App.EndX - App.StartX, App.EndY - App.StartY, CurrentZoom().percent);
    SetWindowTextA(App.StatusBar, text);
}

void UpdateZoomMenu(HWND window) {
    HMENU menu = GetMenu(window);
    for (const ZoomEntry& z : kZooms) EnableMenuItem(menu, z.command, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(menu, CurrentZoom().command, MF_BYCOMMAND | MF_GRAYED);
    UpdateStatusText();
}

void ZoomCommand(HWND window, INT zoomMode) {
    App.ZoomMode = zoomMode;
    UpdateZoomMenu(window);
    InvalidateRect(window, nullptr, TRUE);
}
