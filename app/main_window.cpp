#include "app/main_window.h"

#include "app/shell.h"
#include "app/window_furniture.h"
#include "storage/dropped_and_pasted.h"
#include "view/canvas.h"
#include "view/selection.h"

using namespace win32;

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: CreateWindowFurniture(window); return 0;
    case WM_DESTROY: ReleaseWindowFurniture(window); return 0;
    case WM_SIZE: FitBars(); return 0;
    case WM_PAINT: PaintCanvas(window, App.WorkSurface); return 0;
    case WM_CLOSE: CloseRequest(window); return 0;
    case WM_COMMAND: DispatchCommand(window, LOWORD(wParam)); return 0;
    case WM_TIMER: CanvasTimerTick(window); return 0;
    case WM_MOUSEMOVE: SelectionMouseMove(window, wParam, lParam); return 0;
    case WM_LBUTTONDOWN: SelectionButtonDown(window, lParam); return 0;
    case WM_LBUTTONUP: SelectionButtonUp(window, lParam); return 0;
    case WM_DROPFILES: OpenDroppedFiles(window, reinterpret_cast<HDROP>(wParam)); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
