#include "view/selection.h"

#include <utility>

#include "view/status_line.h"

using namespace win32;

POINT ClientToImage(LPARAM position) {
    // Signed: a drag that leaves the window past its left or top edge selects up to that edge.
    INT x = GET_X_LPARAM(position);
    INT y = GET_Y_LPARAM(position) - App.ToolbarOffset;
    if (App.ZoomMode == 1) {
        x /= 2;
        y /= 2;
    } else if (App.ZoomMode == 2) {
        x *= 2;
        y *= 2;
    }
    return {x, y};
}

// Upper bounds first, so an empty image leaves the values at 0 rather than -1.
void ClampSelection(INT validate) {
    for (INT* v : {&App.StartX, &App.EndX})
        if (*v >= App.ImageWidth) *v = App.ImageWidth - 1;
    for (INT* v : {&App.StartY, &App.EndY})
        if (*v >= App.ImageHeight) *v = App.ImageHeight - 1;
    for (INT* v : {&App.StartX, &App.StartY, &App.EndX, &App.EndY})
        if (*v <= 0) *v = 0;
    if (validate == 1) OrderSelection();
}

void OrderSelection() {
    if (App.StartX >= App.EndX) std::swap(App.StartX, App.EndX);
    if (App.StartY >= App.EndY) std::swap(App.StartY, App.EndY);
    if (App.StartX == App.EndX || App.StartY == App.EndY) {
        App.StartX = 0;
        App.StartY = 0;
        App.EndX = App.ImageWidth;
        App.EndY = App.ImageHeight;
    }
}

void SelectionButtonDown(HWND window, LPARAM position) {
    POINT p = ClientToImage(position);
    App.StartX = p.x;
    App.StartY = p.y;
    InvalidateRect(window, nullptr, FALSE);
}

namespace {

// A move and the release differ only in ordering the Selection and erasing before the repaint.
void MoveSelectionEnd(HWND window, LPARAM position, INT validate) {
    POINT p = ClientToImage(position);
    App.EndX = p.x;
    App.EndY = p.y;
    ClampSelection(validate);
    InvalidateRect(window, nullptr, validate == 1 ? TRUE : FALSE);
    UpdateStatusText();
}

}  // namespace

void SelectionMouseMove(HWND window, WPARAM keys, LPARAM position) {
    if (keys == MK_LBUTTON) MoveSelectionEnd(window, position, 0);
}

void SelectionButtonUp(HWND window, LPARAM position) { MoveSelectionEnd(window, position, 1); }
