#include "view/canvas.h"

#include <algorithm>
#include <cstdint>

#include "dialogs/about_dialog.h"
#include "history/edit_history.h"
#include "program/guards.h"
#include "resources/resource_ids.h"
#include "view/scrolling.h"
#include "view/status_line.h"
#include "view/zoom.h"

using namespace win32;

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr INT kTileStep = 32;

// Drawn at its place less the scroll offset; the checker stays put.
void CopyImage(HDC dc, const RECT& paint, HDC workSurface) {
    if (App.ImageWidth <= 0 || App.ImageHeight <= 0) return;
    const ZoomLevel& z = CurrentZoomLevel();
    if (z.multiplier == z.divisor) {
        BitBlt(dc, paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top, workSurface,
               paint.left + App.ScrollX, paint.top - App.ToolbarOffset + App.ScrollY, SRCCOPY);
        return;
    }
    INT width = Zoomed(App.ImageWidth, z), height = Zoomed(App.ImageHeight, z);
    // Shrunk, each shown pixel is the mean of its own n x n block of the image; the columns and
    // rows beyond the last whole block are not shown.
    INT sourceWidth = App.ImageWidth, sourceHeight = App.ImageHeight;
    if (z.divisor > 1) {
        SetStretchBltMode(dc, HALFTONE);
        sourceWidth = width * z.divisor;
        sourceHeight = height * z.divisor;
    }
    StretchBlt(dc, -App.ScrollX, App.ToolbarOffset - App.ScrollY, width, height, workSurface, 0, 0, sourceWidth,
               sourceHeight, SRCCOPY);
}

COLORREF DashColour(INT p) {
    std::int64_t v = (std::int64_t{p} + App.MarqueePhase) % 8;
    return v < 4 ? kBlack : kWhite;
}

// Positions outside the paint rectangle are ignored by SetPixel, so the loops skip them.
// Enlarged, the far edges lie on the last pixel of the last selected block.
void DrawMarquee(HDC dc, const RECT& paint) {
    const ZoomLevel& z = CurrentZoomLevel();
    INT x0 = Zoomed(std::min(App.StartX, App.EndX), z) - App.ScrollX;
    INT x1 = Zoomed(std::max(App.StartX, App.EndX), z) + z.multiplier - 1 - App.ScrollX;
    INT y0 = Zoomed(std::min(App.StartY, App.EndY), z) + App.ToolbarOffset - App.ScrollY;
    INT y1 = Zoomed(std::max(App.StartY, App.EndY), z) + z.multiplier - 1 + App.ToolbarOffset - App.ScrollY;
    for (INT x = std::max(x0, paint.left), end = std::min(x1, paint.right); x < end; ++x) {
        COLORREF c = DashColour(x);
        SetPixel(dc, x, y0, c);
        SetPixel(dc, x, y1, c);
    }
    for (INT y = std::max(y0, paint.top), end = std::min(y1, paint.bottom); y < end; ++y) {
        COLORREF c = DashColour(y);
        SetPixel(dc, x0, y, c);
        SetPixel(dc, x1, y, c);
    }
}

}  // namespace

void DrawCheckerBackground(HDC paintDc, HWND window, INT bitmapId) {
    RECT outer{};
    GetWindowRect(window, &outer);
    INT w = outer.right - outer.left;
    INT h = outer.bottom - outer.top;
    auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    HBITMAP tile = LoadBitmapA(module, MAKEINTRESOURCEA(bitmapId));
    BITMAP size{};
    HDC tileDc = CreateCompatibleDC(paintDc);
    // A missing tile draws nothing rather than dividing by its zero size.
    if (GetObjectA(tile, sizeof size, &size) && size.bmWidth > 0 && size.bmHeight > 0) {
        SelectObject(tileDc, tile);
        INT cols = w / size.bmWidth;
        INT rows = h / size.bmHeight;
        for (INT i = 0; i <= cols; ++i)
            for (INT j = 0; j <= rows; ++j)
                BitBlt(paintDc, kTileStep * i, kTileStep * j + App.ToolbarOffset, size.bmWidth, size.bmHeight, tileDc,
                       0, 0, SRCCOPY);
    }
    DeleteDC(tileDc);
    DeleteObject(tile);
}

void PaintCanvas(HWND window, HDC workSurface) {
    // Set first: the paints and ticks the box's own loop delivers must not show it again.
    if (App.SplashShown == 0) {
        App.SplashShown = 1;
        DialogBoxParamA(App.Instance, MAKEINTRESOURCEA(IDD_ABOUT), nullptr, AboutDialogProc, 0);
    }
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    if (App.CheckBackground == 1) DrawCheckerBackground(dc, window, IDB_CHECKER);
    CopyImage(dc, ps.rcPaint, workSurface);
    DrawMarquee(dc, ps.rcPaint);
    EndPaint(window, &ps);
}

void CanvasTimerTick(HWND window) {
    // Wraps like the platform's 32-bit counter after years of ticks, rather than overflowing.
    App.MarqueePhase = static_cast<INT>(static_cast<std::uint32_t>(App.MarqueePhase) + 1u);
    InvalidateRect(window, nullptr, FALSE);
}

void ResetView(HWND window) {
    SelectObject(App.WorkSurface, App.ImageBitmap);
    SetWindowTextA(window, App.CurrentPath);
    App.StartX = 0;
    App.StartY = 0;
    App.EndX = App.ImageWidth;
    App.EndY = App.ImageHeight;
    App.ScrollX = 0;
    App.ScrollY = 0;
    UpdateScrollBars(window);
    InvalidateRect(window, nullptr, TRUE);
    SetModified(0);
    ClearHistory(window);
    UpdateStatusText();
}
