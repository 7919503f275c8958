#include "imaging/operation_frame.h"

#include "app/commands.h"
#include "storage/settings_store.h"

using namespace win32;

void StopRefreshTimer(HWND window) { KillTimer(window, RefreshTimer); }

void RestartRefreshTimer(HWND window) {
    SetTimer(window, RefreshTimer, static_cast<UINT>(ReadSettingInt("Settings", "TimerSpeed", 100)), nullptr);
}

void ShowWaitText() { SetWindowTextA(App.StatusBar, "Please wait..."); }

void ShowBusyCursor() { App.SavedCursor = SetCursor(App.BusyCursor); }

void RestoreCursor() { App.BusyCursor = SetCursor(App.SavedCursor); }

void RequestRepaint(HWND window) { InvalidateRect(window, nullptr, TRUE); }

void ShowColumnProgress(const char* format, INT value) {
    char text[256];
    wsprintfA(text, format, value);
    SetWindowTextA(App.StatusBar, text);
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
    return static_cast<INT>((static_cast<long long>(x) - region.startX) * 100 / span);
}
