#include "app/main_window.h"

#include "app/commands.h"
#include "app/shell.h"
#include "imaging/pixel_surfaces.h"
#include "storage/bitmap_files.h"
#include "storage/recent_files.h"
#include "storage/settings_store.h"
#include "view/canvas.h"
#include "view/selection.h"

using namespace win32;

namespace {

constexpr UINT kStatusBarId = 1;

void CreateFurniture(HWND window) {
    BuildRecentMenu(window);
    App.BusyCursor = LoadCursorFromFileA("wait.ani");
    OpenSettingsRoot(kSettingsRoot);
    SetTimer(window, RefreshTimer, static_cast<UINT>(ReadSettingInt("Settings", "TimerSpeed", 100)), nullptr);
    App.CheckBackground = ReadSettingInt("Settings", "check", 1);
    App.StatusBar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", window, kStatusBarId);
    CreatePixelSurfaces(window);
    FillMainFileDialog(window);
}

void ShutDown(HWND window) {
    DestroyCursor(App.BusyCursor);
    KillTimer(window, RefreshTimer);
    PostQuitMessage(0);
    DeletePixelSurfaces();
}

void FitBars() {
    MoveWindow(App.StatusBar, 0, 0, 0, 0, FALSE);
    MoveWindow(App.Toolbar, 0, 0, 0, 0, FALSE);
}

}  // namespace

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: CreateFurniture(window); return 0;
    case WM_DESTROY: ShutDown(window); return 0;
    case WM_SIZE: FitBars(); return 0;
    case WM_PAINT: PaintCanvas(window, App.WorkSurface); return 0;
    case WM_CLOSE: CloseRequest(window); return 0;
    case WM_COMMAND: DispatchCommand(window, LOWORD(wParam)); return 0;
    case WM_TIMER: CanvasTimerTick(window); return 0;
    case WM_MOUSEMOVE: SelectionMouseMove(window, wParam, lParam); return 0;
    case WM_LBUTTONDOWN: SelectionButtonDown(window, lParam); return 0;
    case WM_LBUTTONUP: SelectionButtonUp(window, lParam); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
