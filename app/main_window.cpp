/*
 * Routes the main window's messages to the modules that do the work and keeps no state of its own.
 * Handled messages return 0 at once; the others fall out of the switch to DefWindowProcA. Creation
 * and destruction frame the rest, since the furniture made in WM_CREATE is released in WM_DESTROY.
 */
#include "app/main_window.h"

#include "app/shell.h"
#include "app/window_furniture.h"
#include "storage/dropped_and_pasted.h"
#include "view/canvas.h"
#include "view/scrolling.h"
#include "view/selection.h"

using namespace win32;

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: CreateWindowFurniture(window); return 0;
    case WM_DESTROY: ReleaseWindowFurniture(window); return 0;
    case WM_SIZE:
        FitBars();
        UpdateScrollBars(window);
        return 0;
    case WM_PAINT: PaintCanvas(window, App.WorkSurface); return 0;
    // Returning 0 keeps DefWindowProcA from destroying the window before the user has answered
    // about unsaved work.
    case WM_CLOSE: CloseRequest(window); return 0;
    case WM_COMMAND: DispatchCommand(window, LOWORD(wParam)); return 0;
    case WM_TIMER:
        CanvasTimerTick(window);
        SelectionDragTick(window);
        return 0;
    case WM_MOUSEMOVE:
        SelectionMouseMove(window, wParam, lParam);
        PanMouseMove(window, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN: SelectionButtonDown(window, lParam); return 0;
    case WM_LBUTTONUP: SelectionButtonUp(window, lParam); return 0;
    case WM_MBUTTONDOWN: PanButtonDown(lParam); return 0;
    case WM_MBUTTONUP: PanButtonUp(); return 0;
    case WM_HSCROLL: ScrollBarCommand(window, SB_HORZ, LOWORD(wParam)); return 0;
    case WM_VSCROLL: ScrollBarCommand(window, SB_VERT, LOWORD(wParam)); return 0;
    case WM_MOUSEWHEEL: WheelTurned(window, wParam, lParam); return 0;
    case WM_KEYDOWN:
        // A key that scrolling does not use goes on to the default handling.
        if (ScrollKeyDown(window, wParam)) return 0;
        break;
    case WM_DROPFILES: OpenDroppedFiles(window, reinterpret_cast<HDROP>(wParam)); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
