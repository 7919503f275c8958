/*
 * Sets up the main window's menu entries, timer, bars, surfaces and file dialog, and takes them
 * down again. The settings root is opened before the two settings are read from it.
 */
#include "app/window_furniture.h"

#include "app/toolbar.h"
#include "imaging/pixel_surfaces.h"
#include "program/commands.h"
#include "storage/bitmap_files.h"
#include "storage/recent_files.h"
#include "storage/settings_store.h"

using namespace win32;

namespace {

constexpr UINT kStatusBarId = 1;

}  // namespace

void CreateWindowFurniture(HWND window) {
    BuildRecentMenu(window);
    App.BusyCursor = LoadCursorFromFileA("wait.ani");
    OpenSettingsRoot(kSettingsRoot);
    // Without a stored speed the timer ticks every 100 milliseconds.
    SetTimer(window, RefreshTimer, static_cast<UINT>(ReadSettingInt("Settings", "TimerSpeed", 100)), nullptr);
    App.CheckBackground = ReadSettingInt("Settings", "check", 1);
    CreateMainToolbar(window);
    App.StatusBar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", window, kStatusBarId);
    CreatePixelSurfaces(window);
    FillMainFileDialog(window);
    DragAcceptFiles(window, TRUE);
}

void FitBars() {
    // Zero sizes are enough, as both bars fit themselves to the parent's client area.
    MoveWindow(App.StatusBar, 0, 0, 0, 0, FALSE);
    MoveWindow(App.Toolbar, 0, 0, 0, 0, FALSE);
}

void ReleaseWindowFurniture(HWND window) {
    DestroyCursor(App.BusyCursor);
    KillTimer(window, RefreshTimer);
    // This only marks the queue for quitting, so the surfaces below are still deleted before the
    // loop ends.
    PostQuitMessage(0);
    DeletePixelSurfaces();
}
